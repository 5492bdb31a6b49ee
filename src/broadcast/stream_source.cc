/*
 * Runs a pump on a reader thread and hands its lines to the consumer through a bounded queue.
 * Start launches the thread and waits for a first line or the end; Run fills lines_, and Next
 * empties it. The queue, the drop count and ended_ are shared under mutex_, while the pump belongs
 * to the reader thread until that thread is joined. For transport streams, FdReader supplies
 * bytes, TsStreamPump demultiplexes them into lines, and OpenTsStream ties the two to a
 * LiveSource.
 */
#include "broadcast/stream_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace broadcast {
namespace {

// How long the reader thread waits for the signal before it looks whether it
// should stop.
constexpr int kPumpWaitMs = 50;
constexpr size_t kReadBytes = 64 << 10;

}  // namespace

// A capacity of 0 becomes 1, because Run would otherwise pop from an empty queue before its first
// push.
LiveSource::LiveSource(std::unique_ptr<LinePump> pump, size_t capacity)
    : pump_(std::move(pump)), capacity_(capacity == 0 ? 1 : capacity) {}

std::unique_ptr<LiveSource> LiveSource::Start(std::unique_ptr<LinePump> pump,
                                              double first_line_seconds, std::string* error,
                                              size_t capacity) {
  std::unique_ptr<LiveSource> source(new LiveSource(std::move(pump), capacity));
  source->thread_ = std::thread(&LiveSource::Run, source.get());
  {
    std::unique_lock<std::mutex> lock(source->mutex_);
    const auto limit = std::chrono::duration<double>(first_line_seconds);
    // The condition is also tested before waiting, so a line that came before this point is not
    // missed. The lock ends with this block; Run needs it to finish, so joining under it would
    // deadlock.
    source->arrived_.wait_for(lock, limit,
                              [&] { return !source->lines_.empty() || source->ended_; });
    if (!source->lines_.empty()) return source;
  }
  // The join must come before Trouble, which reads pump state that the reader thread changes.
  source->stop_ = true;
  source->thread_.join();
  *error = source->pump_->Trouble();
  // A signal that ended gives the bare reason; one that merely stayed quiet gets the time waited,
  // such as " within 0.2 s".
  if (!source->ended_) {
    char waited[48];
    std::snprintf(waited, sizeof waited, " within %g s", first_line_seconds);
    *error += waited;
  }
  return nullptr;
}

LiveSource::~LiveSource() {
  // The flag is seen between two calls of Pump, so destruction can last about one pump wait. After
  // a failed Start the thread is already joined.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void LiveSource::Run() {
  std::deque<Packet> got;
  while (!stop_) {
    // Called without the lock, so Next never waits for the device.
    const bool alive = pump_->Pump(&got, kPumpWaitMs);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Packet& p : got) {
      if (lines_.size() == capacity_) {
        lines_.pop_front();
        ++dropped_;
      }
      lines_.push_back(p);
    }
    got.clear();
    // Set after the last lines are queued and under the same lock, so whoever sees ended_ can also
    // see all the lines there will be.
    if (!alive) ended_ = true;
    if (!lines_.empty() || ended_) arrived_.notify_all();
    if (ended_) return;
  }
}

bool LiveSource::Next(Packet& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lines_.empty()) return false;
  packet = lines_.front();
  lines_.pop_front();
  return true;
}

uint64_t LiveSource::dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

bool LiveSource::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

bool LiveSource::HasEnded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_ && lines_.empty();
}

FdReader::FdReader(int fd, std::string name, bool owned)
    : fd_(fd), name_(std::move(name)), owned_(owned) {}

FdReader::~FdReader() {
  if (owned_) ::close(fd_);
}

long FdReader::Read(uint8_t* data, size_t size, int wait_ms) {
  pollfd p{fd_, POLLIN, 0};
  // Reading only once poll reports something matters for a FIFO whose writer has not come: a read
  // would return 0 there, which counts as the end.
  const int ready = ::poll(&p, 1, wait_ms);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  const ssize_t got = ::read(fd_, data, size);
  if (got > 0) return got;
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (got < 0) {
    trouble_ = "cannot read " + name_ + ": " + std::strerror(errno);
    return -1;
  }
  return -1;  // the writer has gone
}

TsStreamPump::TsStreamPump(std::unique_ptr<ByteReader> reader, int pid)
    : reader_(std::move(reader)), demux_(pid) {}

bool TsStreamPump::Pump(std::deque<Packet>* out, int wait_ms) {
  std::vector<uint8_t> chunk(kReadBytes);
  const long got = reader_->Read(chunk.data(), chunk.size(), wait_ms);
  if (got > 0) {
    bytes_ += static_cast<uint64_t>(got);
    demux_.Feed(chunk.data(), static_cast<size_t>(got));
  } else if (got < 0) {
    ended_ = true;
    // Finish comes before the lines are collected, so any it releases still go out with this last
    // call.
    demux_.Finish();
  }
  for (const Packet& p : demux_.lines()) out->push_back(p);
  demux_.lines().clear();
  return !ended_;
}

std::string TsStreamPump::Trouble() const {
  // The reasons follow the path of the data, and the first stage that failed is named: no bytes,
  // no sync, no PID, no lines. A reader error stands alone if nothing was read; otherwise the
  // reason follows it in brackets.
  std::string reason;
  if (bytes_ == 0) {
    reason = ended_ ? "the stream ended before any data came" : "no data received";
  } else if (!demux_.ever_synced()) {
    reason = "not an MPEG transport stream (no sync bytes)";
  } else if (demux_.pid() < 0) {
    reason = "no teletext stream found in it";
  } else {
    reason = "no teletext lines in PID " + std::to_string(demux_.pid());
  }
  const std::string trouble = reader_->Trouble();
  if (trouble.empty()) return reason;
  return bytes_ == 0 ? trouble : trouble + " (" + reason + ")";
}

std::unique_ptr<PacketSource> OpenTsStream(const std::string& path, int pid,
                                           double first_line_seconds, std::string* error) {
  int fd = -1;
  std::string name = path;
  if (path == "-") {
    // Duplicates standard input to a descriptor of 3 or higher, so FdReader can close its own copy
    // and leave descriptor 0 open.
    fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    name = "standard input";
  } else {
    // Not blocking: a FIFO opens at once, before its writer comes.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    *error = "cannot open " + name + ": " + std::strerror(errno);
    return nullptr;
  }
  auto reader = std::make_unique<FdReader>(fd, name);
  return LiveSource::Start(std::make_unique<TsStreamPump>(std::move(reader), pid),
                           first_line_seconds, error);
}

}  // namespace broadcast
