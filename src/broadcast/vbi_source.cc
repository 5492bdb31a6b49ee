#include "broadcast/vbi_source.h"

#include <libzvbi.h>
#include <sys/time.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "broadcast/stream_source.h"

namespace broadcast {
namespace {

constexpr int kCaptureBuffers = 5;

class VbiPump : public LinePump {
 public:
  explicit VbiPump(vbi_capture* capture) : capture_(capture) {}
  ~VbiPump() override { vbi_capture_delete(capture_); }

  bool Pump(std::deque<Packet>* out, int wait_ms) override {
    std::array<vbi_sliced, 64> sliced{};
    int lines = 0;
    double timestamp = 0;
    timeval timeout{0, wait_ms * 1000};
    const int result =
        vbi_capture_read_sliced(capture_, sliced.data(), &lines, &timestamp, &timeout);
    if (result < 0) {
      trouble_ = std::string("capture failed: ") + std::strerror(errno);
      return false;
    }
    if (result == 0) return true;  // nothing within the wait
    ++frames_;
    for (int i = 0; i < lines; ++i) {
      if ((sliced[i].id & VBI_SLICED_TELETEXT_B) == 0) continue;
      Packet p;
      std::memcpy(p.data(), sliced[i].data, p.size());
      out->push_back(p);
    }
    return true;
  }
  std::string Trouble() const override {
    if (!trouble_.empty()) return trouble_;
    return frames_ == 0 ? "no data from the device" : "no teletext lines on this channel";
  }

 private:
  vbi_capture* capture_;
  uint64_t frames_ = 0;
  std::string trouble_;
};

}  // namespace

std::unique_ptr<PacketSource> OpenVbiSource(const std::string& device, double first_line_seconds,
                                            std::string* error) {
  unsigned int services = VBI_SLICED_TELETEXT_B;
  char* why = nullptr;
  vbi_capture* capture = vbi_capture_v4l2_new(device.c_str(), kCaptureBuffers, &services,
                                              /*strict=*/0, &why, /*trace=*/false);
  if (capture == nullptr) {
    *error = "cannot open VBI device " + device + ": " + (why != nullptr ? why : "unknown error");
    std::free(why);
    return nullptr;
  }
  std::free(why);
  if ((services & VBI_SLICED_TELETEXT_B) == 0) {
    vbi_capture_delete(capture);
    *error = "VBI device " + device + " cannot capture teletext";
    return nullptr;
  }
  return LiveSource::Start(std::make_unique<VbiPump>(capture), first_line_seconds, error);
}

}  // namespace broadcast
