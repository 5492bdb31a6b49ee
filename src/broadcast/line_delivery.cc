#include "broadcast/line_delivery.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace broadcast {
namespace {

// splitmix64: a tiny generator whose sequence is the same on every
// platform and library, so a seed names the same bursts everywhere.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

BurstyDelivery::BurstyDelivery(uint64_t seed, BurstProfile profile)
    : profile_(profile), seed_(seed), state_(seed) {
  profile_.max_small_burst_micros = std::max<uint64_t>(1, profile_.max_small_burst_micros);
  profile_.max_backlog_micros =
      std::max(profile_.max_small_burst_micros, profile_.max_backlog_micros);
  profile_.backlog_percent = std::clamp(profile_.backlog_percent, 0, 100);
}

uint64_t BurstyDelivery::Draw(uint64_t bound) { return bound == 0 ? 0 : SplitMix(state_) % bound; }

void BurstyDelivery::NextBurst() {
  const bool backlog = Draw(100) < static_cast<uint64_t>(profile_.backlog_percent);
  const uint64_t small = profile_.max_small_burst_micros;
  const uint64_t span =
      backlog ? small + 1 + Draw(profile_.max_backlog_micros - small + 1) : 1 + Draw(small);
  release_micros_ += span;
  const uint64_t jitter = std::min(release_micros_, Draw(profile_.max_jitter_micros + 1));
  // Lines keep their order: a burst never reaches back before the last.
  cutoff_micros_ = std::max(cutoff_micros_, release_micros_ - jitter);
}

uint64_t BurstyDelivery::DeliveredAt(uint64_t on_air_micros) {
  while (on_air_micros > cutoff_micros_) NextBurst();
  return release_micros_;
}

void BurstyDelivery::Restart(uint64_t now_micros) {
  state_ = seed_;
  release_micros_ = now_micros;
  cutoff_micros_ = now_micros;
}

bool ParseLineDelivery(const std::string& text, std::unique_ptr<LineDelivery>& delivery,
                       std::string* error) {
  if (text == "even") {
    delivery.reset();
    return true;
  }
  uint64_t seed = 1;
  const std::string prefix = "bursty";
  if (text.rfind(prefix, 0) != 0 || (text.size() > prefix.size() && text[prefix.size()] != ':')) {
    if (error) *error = "line delivery must be even, bursty or bursty:SEED, not \"" + text + "\"";
    return false;
  }
  if (text.size() > prefix.size()) {
    const std::string digits = text.substr(prefix.size() + 1);
    char* end = nullptr;
    errno = 0;
    seed = std::strtoull(digits.c_str(), &end, 10);
    if (digits.empty() || digits[0] < '0' || digits[0] > '9' || *end != '\0' || errno != 0) {
      if (error) *error = "the seed of bursty delivery must be a number, not \"" + digits + "\"";
      return false;
    }
  }
  delivery = std::make_unique<BurstyDelivery>(seed);
  return true;
}

}  // namespace broadcast
