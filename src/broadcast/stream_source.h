// Live signals. A reader thread takes teletext lines from a device, a pipe or
// the network as they come and keeps them in a bounded buffer; the
// transmitter takes them from there no faster than a broadcast carries them.
// When the buffer overflows the oldest lines go, as on a receiver that cannot
// keep up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "broadcast/packet.h"
#include "broadcast/ts_demux.h"

namespace broadcast {

// What a live source reads from; runs on the reader thread only.
class LinePump {
 public:
  virtual ~LinePump() = default;
  // Waits at most about `wait_ms` for the signal and appends the lines it
  // brought to `out`. False once the signal has ended for good.
  virtual bool Pump(std::deque<Packet>* out, int wait_ms) = 0;
  // Why no teletext has come (yet), or why the signal ended.
  virtual std::string Trouble() const = 0;
};

class LiveSource : public PacketSource {
 public:
  // Four seconds of a full broadcast.
  static constexpr size_t kDefaultCapacity = 3200;

  // Starts reading `pump` on a thread of its own and waits up to
  // `first_line_seconds` for the first teletext line. Null with the reason in
  // `error` when the signal ends or stays without teletext until then.
  static std::unique_ptr<LiveSource> Start(std::unique_ptr<LinePump> pump,
                                           double first_line_seconds, std::string* error,
                                           size_t capacity = kDefaultCapacity);
  ~LiveSource() override;
  LiveSource(const LiveSource&) = delete;
  LiveSource& operator=(const LiveSource&) = delete;

  // False: no line has arrived (a pause, or the signal has ended).
  bool Next(Packet& packet) override;
  bool Rewind() override { return false; }
  bool IsLive() const override { return true; }

  // Lines lost because the buffer was full.
  uint64_t dropped() const;
  // Whether the signal has ended for good (the pump said so).
  bool ended() const;
  // Ended, and every line taken.
  bool HasEnded() const override;

 private:
  LiveSource(std::unique_ptr<LinePump> pump, size_t capacity);
  void Run();

  std::unique_ptr<LinePump> pump_;
  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Packet> lines_;
  uint64_t dropped_ = 0;
  bool ended_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A byte stream a pump reads from: a pipe, a socket, a connection.
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads what has arrived into `data`, waiting at most about `wait_ms`:
  // the byte count, 0 when nothing came, -1 once the stream has ended for
  // good.
  virtual long Read(uint8_t* data, size_t size, int wait_ms) = 0;
  // Empty, or why the stream failed (its plain end is no failure).
  virtual std::string Trouble() const { return {}; }
};

// Reads a file descriptor (a pipe, a FIFO, standard input, a device) that it
// owns and closes, unless `owned` is false.
class FdReader : public ByteReader {
 public:
  FdReader(int fd, std::string name, bool owned = true);
  ~FdReader() override;
  long Read(uint8_t* data, size_t size, int wait_ms) override;
  std::string Trouble() const override { return trouble_; }

 private:
  int fd_;
  std::string name_;
  bool owned_;
  std::string trouble_;
};

// A transport stream from a byte stream, through TsDemux.
class TsStreamPump : public LinePump {
 public:
  TsStreamPump(std::unique_ptr<ByteReader> reader, int pid);
  bool Pump(std::deque<Packet>* out, int wait_ms) override;
  std::string Trouble() const override;

 private:
  std::unique_ptr<ByteReader> reader_;
  TsDemux demux_;
  uint64_t bytes_ = 0;
  bool ended_ = false;
};

// Opens "ts:-" (standard input) or a pipe, FIFO or character device given by
// `path` as a live transport stream; null with a message on failure.
std::unique_ptr<PacketSource> OpenTsStream(const std::string& path, int pid,
                                           double first_line_seconds, std::string* error);

}  // namespace broadcast
