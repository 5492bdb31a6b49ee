#include "broadcast/http_source.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "broadcast/stream_source.h"

namespace broadcast {
namespace {

// Pauses before reconnecting: from half a second, doubling up to 8 s.
constexpr int kFirstRetryMs = 500;
constexpr int kLastRetryMs = 8000;
// A connection that carries nothing this long is taken as dropped.
constexpr long kStallSeconds = 5;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class HttpReader : public ByteReader {
 public:
  explicit HttpReader(std::string url) : url_(std::move(url)) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    Connect();
  }
  ~HttpReader() override {
    Disconnect();
    curl_multi_cleanup(multi_);
  }

  long Read(uint8_t* data, size_t size, int wait_ms) override {
    if (received_.empty()) Transfer(wait_ms);
    if (failed_for_good_) return -1;
    const size_t n = std::min(size, received_.size());
    if (n == 0) return 0;
    std::memcpy(data, received_.data(), n);
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<long>(n);
  }
  std::string Trouble() const override { return trouble_; }

 private:
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* reader = static_cast<HttpReader*>(self);
    reader->received_.insert(reader->received_.end(), data, data + size * count);
    reader->ever_received_ = true;
    return size * count;
  }

  void Connect() {
    easy_ = curl_easy_init();
    error_text_[0] = '\0';
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpReader::Write);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(easy_, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "miralux");
    curl_multi_add_handle(multi_, easy_);
  }

  void Disconnect() {
    if (easy_ == nullptr) return;
    curl_multi_remove_handle(multi_, easy_);
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }

  void Transfer(int wait_ms) {
    if (easy_ == nullptr) {
      // Waiting to connect again.
      const auto now = std::chrono::steady_clock::now();
      if (now < retry_at_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(retry_at_ - now);
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(wait_ms)));
        return;
      }
      Connect();
    }
    int running = 0;
    curl_multi_perform(multi_, &running);
    if (received_.empty() && running > 0) {
      curl_multi_poll(multi_, nullptr, 0, wait_ms, nullptr);
      curl_multi_perform(multi_, &running);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      const CURLcode result = message->data.result;
      trouble_ = result == CURLE_OK       ? "the server ended the stream"
                 : error_text_[0] != '\0' ? std::string(error_text_)
                                          : std::string(curl_easy_strerror(result));
      Disconnect();
      if (!ever_received_) {
        failed_for_good_ = true;
        return;
      }
      retry_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(retry_ms_);
      retry_ms_ = std::min(retry_ms_ * 2, kLastRetryMs);
      return;
    }
    if (!received_.empty()) retry_ms_ = kFirstRetryMs;
  }

  std::string url_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  char error_text_[CURL_ERROR_SIZE];
  std::vector<uint8_t> received_;
  bool ever_received_ = false;
  bool failed_for_good_ = false;
  int retry_ms_ = kFirstRetryMs;
  std::chrono::steady_clock::time_point retry_at_;
  std::string trouble_;
};

}  // namespace

bool SplitHttpSignal(const std::string& signal, std::string* url, int* pid, std::string* error) {
  *url = signal;
  *pid = -1;
  const size_t hash = signal.rfind('#');
  if (hash == std::string::npos) return true;
  const std::string tail = signal.substr(hash + 1);
  if (tail.empty() || tail.size() > 9 || tail.find_first_not_of("0123456789") != std::string::npos)
    return true;
  if (std::stol(tail) > 0x1FFF) {
    *error = "PID " + tail + " is out of range (a PID is 0 to 8191)";
    return false;
  }
  *url = signal.substr(0, hash);
  *pid = std::stoi(tail);
  return true;
}

std::unique_ptr<PacketSource> OpenHttpSource(const std::string& url, int pid,
                                             double first_line_seconds, std::string* error) {
  auto reader = std::make_unique<HttpReader>(url);
  return LiveSource::Start(std::make_unique<TsStreamPump>(std::move(reader), pid),
                           first_line_seconds, error);
}

}  // namespace broadcast
