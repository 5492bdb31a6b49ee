#include "host/headless.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "host/glyphs.h"
#include "host/screen_frame.h"
#include "host/terminal_keys.h"

namespace host {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// UTF-8 decoding, lenient: a broken sequence gives U+FFFD.
std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      c = c << 6 | (cb & 0x3F);
    }
    out.push_back(ok ? c : 0xFFFD);
    i += ok ? extra + 1 : 1;
  }
  return out;
}

constexpr uint64_t kStepMicros = 20'000;
constexpr uint64_t kTypingStepMicros = 1'000;

}  // namespace

std::optional<uint16_t> KeyWordForName(const std::string& name) {
  static constexpr struct {
    const char* name;
    uint16_t word;
  } kNamed[] = {
      {"enter", 0x1C0D}, {"esc", 0x011B},  {"tab", 0x0F09},   {"backspace", 0x0E08},
      {"up", 0x4800},    {"down", 0x5000}, {"left", 0x4B00},  {"right", 0x4D00},
      {"home", 0x4700},  {"end", 0x4F00},  {"pgup", 0x4900},  {"pgdn", 0x5100},
      {"ins", 0x5200},   {"del", 0x5300},  {"space", 0x3920}, {"shift+tab", 0x0F00},
      {"f11", 0x8500},   {"f12", 0x8600},
  };
  std::string n = Lower(name);
  for (const auto& k : kNamed)
    if (n == k.name) return k.word;
  if (n.size() >= 2 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit) &&
      n.size() <= 3) {
    int f = std::stoi(n.substr(1));
    if (f >= 1 && f <= 10) return static_cast<uint16_t>((0x3B + f - 1) << 8);
  }
  auto letter_key = [](char letter) { return KeyWordForCharacter(static_cast<char32_t>(letter)); };
  if (n.size() == 6 && n.rfind("ctrl+", 0) == 0 && std::isalpha(static_cast<unsigned char>(n[5]))) {
    auto plain = letter_key(n[5]);
    if (!plain) return std::nullopt;
    return static_cast<uint16_t>((*plain & 0xFF00) | (n[5] - 'a' + 1));
  }
  if (n.size() == 5 && n.rfind("alt+", 0) == 0 && std::isalpha(static_cast<unsigned char>(n[4]))) {
    auto plain = letter_key(n[4]);
    if (!plain) return std::nullopt;
    return static_cast<uint16_t>(*plain & 0xFF00);
  }
  return std::nullopt;
}

// The machine's host while a session runs: hands the baton back to the
// caller at the service points.
class HeadlessSession::Baton : public pc::Host {
 public:
  explicit Baton(HeadlessSession& session) : session_(session) {}
  void Service(pc::Machine&) override { session_.ServicePoint(); }
  // While keys wait for room in the buffer, the caller looks in often, so a
  // long text goes in at the pace the program reads it.
  uint64_t ServiceIntervalMicros() const override {
    return session_.typing_ ? kTypingStepMicros : kStepMicros;
  }

 private:
  HeadlessSession& session_;
};

HeadlessSession::HeadlessSession(pc::MachineConfig config, ProgramFunction program)
    : program_(std::move(program)) {
  machine_ = std::make_unique<pc::Machine>(std::move(config));
  baton_ = std::make_unique<Baton>(*this);
  machine_->SetHost(baton_.get());
  thread_ = std::thread(&HeadlessSession::ProgramMain, this);
}

HeadlessSession::~HeadlessSession() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    program_turn_ = true;
  }
  turn_changed_.notify_all();
  thread_.join();
}

void HeadlessSession::ProgramMain() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_changed_.wait(lock, [this] { return program_turn_; });
  }
  int code = kStoppedExitCode;
  if (!stop_) {
    try {
      code = program_(*machine_);
    } catch (const pc::Terminated& t) {
      code = t.code;
    } catch (const StopRun&) {
      code = kStoppedExitCode;
    } catch (const std::exception& e) {
      code = kCrashedExitCode;
      crash_message_ = e.what();
    } catch (...) {
      code = kCrashedExitCode;
      crash_message_ = "unknown exception";
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    exit_code_ = code;
    program_turn_ = false;
  }
  turn_changed_.notify_all();
}

void HeadlessSession::ServicePoint() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stop_) throw StopRun{};
  if (machine_->NowMicros() < target_micros_) return;
  program_turn_ = false;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return program_turn_; });
  if (stop_) throw StopRun{};
}

void HeadlessSession::RunUntil(uint64_t until_micros) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (finished_) return;
  target_micros_ = until_micros;
  program_turn_ = true;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return !program_turn_; });
}

void HeadlessSession::Wait(double seconds) {
  if (seconds < 0) seconds = 0;
  RunUntil(machine_->NowMicros() + static_cast<uint64_t>(seconds * 1e6));
}

bool HeadlessSession::WaitFor(const std::string& text, double limit_seconds) {
  uint64_t deadline =
      machine_->NowMicros() + static_cast<uint64_t>(std::max(0.0, limit_seconds) * 1e6);
  for (;;) {
    if (Screen().find(text) != std::string::npos) return true;
    uint64_t now = machine_->NowMicros();
    if (finished_ || now >= deadline) return false;
    RunUntil(std::min(deadline, now + kStepMicros));
  }
}

void HeadlessSession::Settle(double grace_seconds, double limit_seconds) {
  uint64_t deadline = machine_->NowMicros() + static_cast<uint64_t>(limit_seconds * 1e6);
  while (!finished_ && machine_->KeysBuffered() > 0 && machine_->NowMicros() < deadline)
    RunUntil(std::min(deadline, machine_->NowMicros() + kStepMicros));
  RunUntil(std::min(deadline, machine_->NowMicros() + static_cast<uint64_t>(grace_seconds * 1e6)));
}

bool HeadlessSession::PushKey(uint16_t key_word) {
  while (!machine_->PushKeyWord(key_word)) {
    if (finished_) return false;
    typing_ = true;
    RunUntil(machine_->NowMicros() + kTypingStepMicros);
    typing_ = false;
  }
  return true;
}

bool HeadlessSession::Type(const std::string& text) {
  bool all = true;
  for (char32_t c : DecodeUtf8(text)) {
    auto word = KeyWordForCharacter(c);
    if (!word) {
      all = false;
      continue;
    }
    if (!PushKey(*word)) return false;
  }
  return all;
}

bool HeadlessSession::Key(const std::string& name) {
  auto word = KeyWordForName(name);
  return word && PushKey(*word);
}

std::string HeadlessSession::ScreenRow(int row) {
  return ScreenRowText(*machine_, row, character_map_);
}

std::string HeadlessSession::Screen() {
  std::string out;
  for (int row = 0; row < 25; ++row) out += ScreenRow(row) + "\n";
  return out;
}

}  // namespace host
