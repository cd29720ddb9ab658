#include "game/ui/UIMgr.h"
