/*
 * Performs HTTP GETs with libcurl, either on the calling thread or on one worker thread that takes
 * queued jobs in order. Get() and the worker share `jobs_` and `stopping_` under `mutex_`, and the
 * worker posts each response to the main-thread queue together with its owner.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include "engine/core/MainThreadQueue.h"

namespace engine {
namespace {

struct Body {
    std::string data;
    size_t limit = 0;
    bool tooLarge = false;
};

// curl calls this for each piece of the body. The limit is tested before appending, so `data`
// never outgrows it: with a limit of 10 and 8 bytes held, a piece of 4 is refused whole.
size_t WriteBody(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * nmemb;
    if (body->data.size() + n > body->limit) {
        body->tooLarge = true;
        return 0;  // makes curl abort the transfer
    }
    body->data.append(ptr, n);
    return n;
}

void GlobalInit() {
    // A function-local static is initialized once even when several threads arrive together, so
    // curl's global setup runs a single time.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

}  // namespace

HttpResponse HttpClient::GetBlocking(const HttpRequest& request) {
    GlobalInit();
    HttpResponse r;
    if (request.url.rfind("https://", 0) != 0 && request.url.rfind("http://", 0) != 0) {
        r.error = "only http and https addresses are fetched";
        return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "cannot start a download";
        return r;
    }
    Body body;
    body.limit = request.maxBodyBytes;
    // Never below 50 ms: curl takes a timeout of 0 to mean no limit.
    const long timeoutMs = static_cast<long>(std::max(0.05, request.timeoutSeconds) * 1000.0);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own list, or a server could send the request on to another protocol.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.trustedCertificates.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.trustedCertificates.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Stops early when the server announces its length; WriteBody catches bodies that come without
    // one.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Ruinbox/0.1");
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);

    // Tested first, because an abort by WriteBody reaches `code` only as a general write error.
    if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "answer larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.error = "no answer within " + std::to_string(timeoutMs) + " ms";
    } else if (code != CURLE_OK) {
        r.error = curl_easy_strerror(code);
    } else if (r.status < 200 || r.status > 299) {
        r.error = "HTTP status " + std::to_string(r.status);
    } else {
        r.ok = true;
        r.body = std::move(body.data);
    }
    return r;
}

HttpClient::HttpClient(MainThreadQueue& mainThread) : mainThread_(mainThread) {
    GlobalInit();
    thread_ = std::thread([this] { Worker(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Requests still queued are dropped and their callbacks never run; only the one in flight
        // is waited for.
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void HttpClient::Get(HttpRequest request, CallbackOwner owner, Callback done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(request), std::move(owner), std::move(done)});
    }
    wake_.notify_one();
}

void HttpClient::Worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the mutex released, so Get() never waits for a download.
        HttpResponse response = GetBlocking(job.request);
        if (job.done)
            mainThread_.Post(std::move(job.owner),
                             [done = std::move(job.done), response = std::move(response)] { done(response); });
    }
}

}  // namespace engine
