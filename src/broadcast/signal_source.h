// Opening a teletext signal by name, and recording any signal to a T42 file.
//
// Names: "demo", "demo2" and "demo3" (the generated stations), "t42:FILE" (a
// recording of T42 packets), "ts:FILE[:PID]" (a DVB transport stream,
// teletext PID found from its tables unless given; "-", a pipe or a FIFO is
// read live), "http://URL[#PID]" and "https://URL[#PID]" (a transport stream
// from a server), "udp://[@]ADDR:PORT[:PID]" (a transport stream over UDP or
// RTP), "dvb:ADAPTER[:DEMUX]:PID" (a tuned DVB card), "vbi:DEVICE" (an analog
// capture device), "raw:FILE[:FORMAT]" (raw VBI samples), "none" (no signal).
#pragma once

#include <memory>
#include <string>

#include "broadcast/demo_service.h"
#include "broadcast/packet.h"

namespace broadcast {

// How long opening a live signal waits for its first teletext line.
inline constexpr double kLiveFirstLineSeconds = 5;

// Opens the signal named `signal`. "none" gives a null source and no error (a lost
// signal, for Transmitter::Tune). Any failure gives null and an error
// message; a note about the source (e.g. ignored trailing bytes of a
// recording) goes to `warning` when given.
// `demo_options` set the demo stations' date and pace.
std::unique_ptr<PacketSource> OpenSource(const std::string& signal, TimeOfDayFn time_of_day,
                                         std::string* error, std::string* warning = nullptr,
                                         const DemoOptions& demo_options = DemoOptions{});

// Whether the signal is a recording, which a receiver would loop.
bool IsRecordedSignal(const std::string& signal);
// Whether the signal comes live (it cannot rewind, and runs in wall time).
bool IsLiveSignal(const std::string& signal);
// Whether the name has the form of a signal; false with a message. Opens
// nothing.
bool CheckSignalName(const std::string& signal, std::string* error);

// Writes `seconds` of `source` (at `packets_per_second`) to `path` as plain
// T42 packets, fewer if the source ends first. A live source is recorded for
// `seconds` of wall time, its lines as they come. Returns the number of
// packets written, or -1 with `error` set when the file cannot be written.
long RecordT42(PacketSource& source, const std::string& path, double seconds, std::string* error,
               int packets_per_second = 800);

// Opens the signal named `signal` with a clock that starts at `start_time_of_day` and runs with
// the packets, and records `seconds` of it (see RecordT42). The clock in the
// headers of a recorded demo broadcast therefore advances in step.
long RecordSignal(const std::string& signal, const std::string& path, double seconds,
                  double start_time_of_day, std::string* error, int packets_per_second = 800);

}  // namespace broadcast
