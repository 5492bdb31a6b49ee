#include "broadcast/transmitter.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace broadcast {
namespace {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kMicrosPerSecond = 1'000'000;
// A PAL line lasts 64 us; teletext lines follow each other at that spacing.
constexpr uint64_t kLineMicros = 64;
// A live source with nothing to give is asked again a field later; after this
// long without a line its signal counts as lost.
constexpr uint64_t kLiveRetryMicros = 20'000;
constexpr uint64_t kLiveLostMicros = 1'000'000;

}  // namespace

struct Transmitter::State {
  int lines_per_field;
  int fields_per_second;
  uint64_t line_spacing_micros;

  std::unique_ptr<PacketSource> source;
  // Null: every line reaches the receiver as it goes on the air.
  std::unique_ptr<LineDelivery> delivery;
  bool loop = false;
  bool video = false;
  uint64_t tune_micros = 0;
  uint64_t sent = 0;  // packets handed over since the tune
  // The packet the schedule counts from at tune_micros: a live source that
  // pauses starts the schedule again, so lines that then come in a burst
  // still go out no faster than a broadcast carries them.
  uint64_t paced_from = 0;
  uint64_t last_live_line_micros = 0;

  // Field counter: fields counted up to `video_since_micros`, then running
  // while a picture is on the air.
  uint64_t fields_base = 0;
  uint64_t video_since_micros = 0;

  // Machine time packet `k` (counted from the tune) goes on the air: lines of
  // a field follow each other from the start of the field.
  uint64_t PacketTime(uint64_t k) const {
    k -= paced_from;
    const uint64_t field = k / static_cast<uint64_t>(lines_per_field);
    const uint64_t line = k % static_cast<uint64_t>(lines_per_field);
    return tune_micros + field * kMicrosPerSecond / static_cast<uint64_t>(fields_per_second) +
           line * line_spacing_micros;
  }

  // Machine time packet `k` reaches the receiver.
  uint64_t DueTime(uint64_t k) {
    const uint64_t on_air = PacketTime(k);
    return delivery ? delivery->DeliveredAt(on_air) : on_air;
  }

  // The first moment after `now_micros` at which FieldsAt moves on.
  uint64_t NextFieldMicros(uint64_t now_micros) const {
    if (!video) return kNever;
    const uint64_t fps = static_cast<uint64_t>(fields_per_second);
    const uint64_t elapsed = now_micros < video_since_micros
                                 ? 0
                                 : (now_micros - video_since_micros) * fps / kMicrosPerSecond;
    // Rounded up, so that the field is complete at that moment.
    return video_since_micros + ((elapsed + 1) * kMicrosPerSecond + fps - 1) / fps;
  }

  uint64_t FieldsAt(uint64_t now_micros) const {
    if (!video || now_micros < video_since_micros) return fields_base;
    return fields_base + (now_micros - video_since_micros) *
                             static_cast<uint64_t>(fields_per_second) / kMicrosPerSecond;
  }

  void SetVideo(bool on, uint64_t now_micros) {
    fields_base = FieldsAt(now_micros);
    video_since_micros = now_micros;
    video = on;
  }

  // A live source had no line at `now_micros`: ask again a field later, and
  // drop the picture once nothing has come for a while. Its lines are
  // picked up again as they return (see LiveLineArrived).
  void LivePause(uint64_t now_micros) {
    paced_from = sent;
    tune_micros = now_micros + kLiveRetryMicros;
    if (video && now_micros - last_live_line_micros >= kLiveLostMicros) SetVideo(false, now_micros);
  }
  void LiveLineArrived(uint64_t now_micros) {
    last_live_line_micros = now_micros;
    if (!video) SetVideo(true, now_micros);
  }
};

Transmitter::Transmitter(int lines_per_field, int fields_per_second)
    : state_(std::make_unique<State>()) {
  state_->lines_per_field = std::max(1, lines_per_field);
  state_->fields_per_second = std::max(1, fields_per_second);
  const uint64_t field_micros = kMicrosPerSecond / static_cast<uint64_t>(state_->fields_per_second);
  state_->line_spacing_micros =
      std::min(kLineMicros, field_micros / static_cast<uint64_t>(state_->lines_per_field));
}

Transmitter::~Transmitter() = default;

void Transmitter::Tune(std::unique_ptr<PacketSource> source, bool loop, uint64_t now_micros) {
  if (source == nullptr) {
    Silence(now_micros);
    return;
  }
  State& s = *state_;
  s.fields_base = s.FieldsAt(now_micros);
  s.video_since_micros = now_micros;
  s.video = true;
  s.source = std::move(source);
  s.loop = loop;
  s.tune_micros = now_micros;
  s.sent = 0;
  s.paced_from = 0;
  s.last_live_line_micros = now_micros;
  if (s.delivery) s.delivery->Restart(now_micros);
  next_due_micros_ = s.DueTime(0);
  quiet_until_micros_ = 0;
}

void Transmitter::Silence(uint64_t now_micros) {
  State& s = *state_;
  s.fields_base = s.FieldsAt(now_micros);
  s.video_since_micros = now_micros;
  s.video = false;
  s.source.reset();
  s.sent = 0;
  s.paced_from = 0;
  next_due_micros_ = kNever;
  quiet_until_micros_ = 0;
}

void Transmitter::SetLineDelivery(std::unique_ptr<LineDelivery> delivery) {
  State& s = *state_;
  s.delivery = std::move(delivery);
  if (s.source == nullptr) return;
  // Delivery changes from the next line on.
  if (s.delivery) s.delivery->Restart(s.PacketTime(s.sent));
  next_due_micros_ = s.DueTime(s.sent);
  quiet_until_micros_ = 0;
}

void Transmitter::Deliver(uint64_t now_micros, const std::function<void(const Packet&)>& sink) {
  if (now_micros < next_due_micros_) return;
  DeliverDue(now_micros, sink);
}

void Transmitter::DeliverDue(uint64_t now_micros, const std::function<void(const Packet&)>& sink) {
  State& s = *state_;
  Packet packet;
  while (s.source != nullptr && s.DueTime(s.sent) <= now_micros) {
    bool ok = s.source->Next(packet);
    if (s.source->IsLive()) {
      if (!ok) {
        s.LivePause(now_micros);
        break;
      }
      s.LiveLineArrived(now_micros);
    }
    // At the end a looping recording starts again; one that yields nothing
    // even then has ended for good (an empty file must not spin here).
    if (!ok && s.loop && s.source->Rewind()) ok = s.source->Next(packet);
    if (!ok) {
      // The recording is over: the picture stays, the teletext stops.
      s.source.reset();
      break;
    }
    ++s.sent;
    sink(packet);
  }
  next_due_micros_ = s.source != nullptr ? s.DueTime(s.sent) : kNever;
}

void Transmitter::MarkCaughtUp(uint64_t now_micros) {
  quiet_until_micros_ = std::min(next_due_micros_, state_->NextFieldMicros(now_micros));
}

bool Transmitter::VideoPresent() const { return state_->video; }

bool Transmitter::TeletextPresent() const { return state_->video && state_->source != nullptr; }

uint64_t Transmitter::FieldCount(uint64_t now_micros) const { return state_->FieldsAt(now_micros); }

int Transmitter::PacketsPerSecond() const {
  return state_->lines_per_field * state_->fields_per_second;
}

uint64_t Transmitter::PacketsSent() const { return state_->sent; }

}  // namespace broadcast
