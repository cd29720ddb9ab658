// Tag names the strikes compare objects against (GameObject::CompareTag(Tags::Shield)).
#pragma once

class Tags {
public:
    Tags() = delete;
    static constexpr const char* Shield = "shield";
    static constexpr const char* Debris = "debris";
    static constexpr const char* Ground = "ground";
    static constexpr const char* Car = "car";
};
