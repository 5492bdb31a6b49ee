/*
 * Reads teletext from a Linux DVB demux device. ParseDvbAddress turns the user's text into
 * adapter, demux and PID; OpenDvbDemux sets a PES filter and passes the descriptor through
 * FdReader and PesStreamPump to LiveSource. The pump collects bytes in a buffer, cuts them into
 * PES packets and hands each complete one to ExtractTeletextPes.
 */
#include "broadcast/dvb_source.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "broadcast/ts_demux.h"

namespace broadcast {
namespace {

constexpr size_t kReadBytes = 64 << 10;
// Room in the kernel for a few seconds of teletext PES.
constexpr unsigned long kDemuxBufferBytes = 256 << 10;

bool ParseNumber(const std::string& text, int limit, int* value) {
  // Nine digits at most keep stol from overflowing even a 32 bit long, and the digit check rules
  // out signs and spaces.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long v = std::stol(text);
  if (v > limit) return false;
  *value = static_cast<int>(v);
  return true;
}

// Where a PES start code (00 00 01 and a stream id) begins at or after `from`.
size_t FindStartCode(const std::vector<uint8_t>& b, size_t from) {
  // A match needs the stream id byte present as well, so a found position has i + 3 < size. Split
  // relies on this to tell a match from the fallback below.
  for (size_t i = from; i + 3 < b.size(); ++i)
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) return i;
  // Not found: keep the last bytes, a start code may begin in them.
  return std::max(from, b.size() < 3 ? size_t{0} : b.size() - 3);
}

}  // namespace

std::string DvbAddress::DevicePath() const {
  return "/dev/dvb/adapter" + std::to_string(adapter) + "/demux" + std::to_string(demux);
}

bool ParseDvbAddress(const std::string& text, DvbAddress* address, std::string* error) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
    parts.push_back(text.substr(from, colon - from));
  parts.push_back(text.substr(from));
  const char* usage = " (use dvb:ADAPTER[:DEMUX]:PID)";
  if (parts.size() < 2 || parts.size() > 3) {
    *error = "bad DVB address \"" + text + "\"" + usage;
    return false;
  }
  // Without a demux part, address->demux keeps the value it came with. The fields are written one
  // by one, so a bad PID leaves the adapter already changed.
  if (!ParseNumber(parts[0], 255, &address->adapter) ||
      (parts.size() == 3 && !ParseNumber(parts[1], 255, &address->demux))) {
    *error = "bad adapter or demux number in \"" + text + "\"" + usage;
    return false;
  }
  if (!ParseNumber(parts.back(), 0x1FFF, &address->pid)) {
    *error = "PID " + parts.back() + " is out of range (a PID is 0 to 8191)";
    return false;
  }
  return true;
}

PesStreamPump::PesStreamPump(std::unique_ptr<ByteReader> reader) : reader_(std::move(reader)) {}

bool PesStreamPump::Pump(std::deque<Packet>* out, int wait_ms) {
  std::vector<uint8_t> chunk(kReadBytes);
  // A positive result is a byte count, 0 means nothing came this time, and a negative one ends the
  // stream.
  const long got = reader_->Read(chunk.data(), chunk.size(), wait_ms);
  if (got > 0) {
    bytes_ += static_cast<uint64_t>(got);
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.begin() + got);
  }
  Split(out, got < 0);
  return got >= 0;
}

void PesStreamPump::Split(std::deque<Packet>* out, bool at_end) {
  size_t at = FindStartCode(buffer_, 0);
  for (;;) {
    // The length field ends at byte 6. Leaving the loop here or below keeps `at` on the unfinished
    // packet, so its bytes stay buffered for the next call.
    if (at + 6 > buffer_.size()) break;
    const size_t declared = buffer_[at + 4] << 8 | buffer_[at + 5];
    size_t end;
    if (declared != 0) {
      // The length counts the bytes after the 6 byte header: a field of 00 B2 is 178, so the
      // packet ends at at + 184.
      end = at + 6 + declared;
      if (end > buffer_.size()) break;
    } else {
      // Unbounded: it lasts up to the next start code.
      end = FindStartCode(buffer_, at + 6);
      // No next start code yet, so the packet may still grow; only at the end of the stream is the
      // rest taken as it is.
      if (end + 3 >= buffer_.size() && !at_end) break;
      if (end + 3 >= buffer_.size()) end = buffer_.size();
    }
    ExtractTeletextPes(&buffer_[at], end - at, out);
    ++pes_packets_;
    at = FindStartCode(buffer_, end);
  }
  buffer_.erase(buffer_.begin(),
                buffer_.begin() + static_cast<std::ptrdiff_t>(std::min(at, buffer_.size())));
}

// Goes from the earliest possible cause to the latest, so the message names the first stage that
// delivered nothing.
std::string PesStreamPump::Trouble() const {
  std::string trouble = reader_->Trouble();
  if (!trouble.empty()) return trouble;
  if (bytes_ == 0) return "no data from the demux (is the card tuned, is the PID right?)";
  if (pes_packets_ == 0) return "no PES packets in the data";
  return "no teletext in the PES packets of this PID";
}

std::unique_ptr<PacketSource> OpenDvbDemux(const std::string& device, int pid,
                                           double first_line_seconds, std::string* error) {
  const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because building the message may change errno.
    const int e = errno;
    *error = "cannot open " + device + ": " + std::strerror(e);
    if (e == ENOENT) *error += " (no such DVB adapter or demux)";
    if (e == EBUSY) *error += " (another program holds it)";
    return nullptr;
  }
  ::ioctl(fd, DMX_SET_BUFFER_SIZE, kDemuxBufferBytes);
  // DMX_IMMEDIATE_START sets the filter running within the same ioctl, so the buffer size is
  // requested before it. DMX_OUT_TAP delivers the PES data to read() on this descriptor.
  dmx_pes_filter_params filter{};
  filter.pid = static_cast<__u16>(pid);
  filter.input = DMX_IN_FRONTEND;
  filter.output = DMX_OUT_TAP;
  filter.pes_type = DMX_PES_OTHER;
  filter.flags = DMX_IMMEDIATE_START;
  if (::ioctl(fd, DMX_SET_PES_FILTER, &filter) != 0) {
    // Taken before close(), which may overwrite errno.
    const int e = errno;
    ::close(fd);
    *error = device + " is not a DVB demux, or refuses a filter on PID " + std::to_string(pid) +
             ": " + std::strerror(e);
    return nullptr;
  }
  auto reader = std::make_unique<FdReader>(fd, device);
  return LiveSource::Start(std::make_unique<PesStreamPump>(std::move(reader)), first_line_seconds,
                           error);
}

}  // namespace broadcast
