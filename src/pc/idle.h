// How a machine in wall time spends a program's idle keyboard polls: asleep
// until something could change what the program shows. A front end that can
// wait for its input implements IdleSleeper; the decoder board, which takes
// in its signal by itself, is an IdleWatch.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

class Machine;

// Something beside the program that changes by itself.
class IdleWatch {
 public:
  // The program stops looking: what it could see so far is not news.
  virtual void BeginIdle() = 0;
  // Machine time of the next change on its own (the next packet or field).
  virtual uint64_t NextChangeMicros() const = 0;
  // Takes in everything up to `now_micros`; true when the program could now
  // see something new since BeginIdle.
  virtual bool ChangedSinceIdle(uint64_t now_micros) = 0;

 protected:
  ~IdleWatch() = default;
};

// A host (see Machine::SetHost) that sleeps for an idle program: until a key
// or other input comes, the watch has news, or the next second of the time
// of day (clocks on the screen move on then). The machine asks a host that
// is one after a run of empty keyboard polls.
class IdleSleeper {
 public:
  virtual void SleepWhileIdle(Machine& machine) = 0;
  virtual void SetIdleWatch(IdleWatch* watch) = 0;

 protected:
  ~IdleSleeper() = default;
};

// How often at most a sleep looks at its watch: once a field of the picture.
// News a field late shows nowhere, and a signal changes the page memories
// with almost every line, far too often to wake for each.
inline constexpr uint64_t kWatchLookMicros = 20'000;

// The sleep of an IdleSleeper: waits through `wait_for_input` (up to the
// given microseconds; true when input came) until input, news from `watch`
// (may be null, looked at as its next change says but no more often than
// kWatchLookMicros) or the next second of the time of day. The time slept
// charges nothing: afterwards the cost account starts from now.
void SleepUntilNews(Machine& machine, IdleWatch* watch,
                    const std::function<bool(uint64_t micros)>& wait_for_input);

}  // namespace pc
