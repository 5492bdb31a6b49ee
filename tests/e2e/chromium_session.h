// A headless Chromium driven through its DevTools protocol on a pipe, for
// the tests that look at exported web pages in a real browser: no network,
// no port, a fresh profile that goes when the session ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host/png_file.h"
#include "host/png_render.h"

namespace miralux::e2e {

class ChromiumSession {
 public:
  ChromiumSession() = default;
  ChromiumSession(const ChromiumSession&) = delete;
  ChromiumSession& operator=(const ChromiumSession&) = delete;
  ~ChromiumSession() {
    if (pid_ > 0) {
      Send("Browser.close", "{}", "");
      ::close(to_browser_);
      ::close(from_browser_);
      for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    std::error_code ignored;
    if (!profile_.empty()) std::filesystem::remove_all(profile_, ignored);
  }

  // Starts the browser; false with the reason when it cannot.
  bool Start(std::string& error) {
    const char* paths[] = {"/usr/bin/chromium", "/usr/bin/chromium-browser"};
    std::string browser;
    for (const char* p : paths) {
      if (::access(p, X_OK) == 0) browser = p;
    }
    if (browser.empty()) {
      error = "no chromium (scripts/install-deps installs it)";
      return false;
    }
    profile_ =
        std::filesystem::temp_directory_path() /
        ("miralux-chromium-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(profile_);
    int commands[2], replies[2];
    if (::pipe(commands) != 0 || ::pipe(replies) != 0) {
      error = "no pipes";
      return false;
    }
    const std::string profile_flag = "--user-data-dir=" + profile_.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The protocol runs on file descriptors 3 (commands) and 4 (replies).
      ::dup2(commands[0], 3);
      ::dup2(replies[1], 4);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      for (int fd = 5; fd < 256; ++fd) ::close(fd);
      ::execl(browser.c_str(), browser.c_str(), "--headless", "--no-sandbox", "--disable-gpu",
              "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--hide-scrollbars",
              "--remote-debugging-pipe", profile_flag.c_str(), "about:blank",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(commands[0]);
    ::close(replies[1]);
    to_browser_ = commands[1];
    from_browser_ = replies[0];
    const std::string version = Call("Browser.getVersion", "{}");
    if (version.find("\"product\"") == std::string::npos) {
      error = "chromium did not answer: " + version;
      return false;
    }
    return true;
  }

  // Sends a command and waits for its answer (the whole JSON message).
  std::string Call(const std::string& method, const std::string& params,
                   const std::string& session = "") {
    const int id = Send(method, params, session);
    const std::string prefix = "{\"id\":" + std::to_string(id) + ",";
    for (;;) {
      std::string message;
      if (!Receive(message)) return "";
      if (message.rfind(prefix, 0) == 0) return message;
    }
  }

  // Opens `url` in a new tab of `width` x `height` CSS pixels; returns the
  // session that talks to it.
  std::string Open(const std::string& url, int width, int height) {
    const std::string created = Call("Target.createTarget", "{\"url\":\"about:blank\"}");
    const std::string target = StringField(created, "targetId");
    const std::string attached =
        Call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}");
    const std::string session = StringField(attached, "sessionId");
    Call("Emulation.setDeviceMetricsOverride",
         "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
             ",\"deviceScaleFactor\":1,\"mobile\":false}",
         session);
    // Flashing text holds still for pictures.
    Call("Emulation.setEmulatedMedia",
         "{\"features\":[{\"name\":\"prefers-reduced-motion\",\"value\":\"reduce\"}]}", session);
    Navigate(session, url);
    return session;
  }

  void Navigate(const std::string& session, const std::string& url) {
    Call("Page.navigate", "{\"url\":\"" + url + "\"}", session);
    WaitFor(session, "document.readyState === 'complete'");
  }

  // The value of a JavaScript expression, as a string.
  std::string Evaluate(const std::string& session, const std::string& expression) {
    const std::string reply = Call(
        "Runtime.evaluate",
        "{\"expression\":" + JsonString("String(" + expression + ")") + ",\"returnByValue\":true}",
        session);
    return StringField(reply, "value");
  }

  // Waits (up to ten seconds) until a JavaScript condition holds.
  bool WaitFor(const std::string& session, const std::string& condition) {
    for (int i = 0; i < 100; ++i) {
      if (Evaluate(session, "(" + condition + ") ? 'yes' : 'no'") == "yes") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // A key pressed and let go, as DOM key name (e.g. "5", "ArrowRight").
  void PressKey(const std::string& session, const std::string& key, int key_code) {
    const bool printable = key.size() == 1;
    const std::string common =
        "\"key\":" + JsonString(key) + ",\"windowsVirtualKeyCode\":" + std::to_string(key_code);
    Call("Input.dispatchKeyEvent",
         "{\"type\":\"" + std::string(printable ? "keyDown" : "rawKeyDown") + "\"," + common +
             (printable ? ",\"text\":" + JsonString(key) : "") + "}",
         session);
    Call("Input.dispatchKeyEvent", "{\"type\":\"keyUp\"," + common + "}", session);
  }

  // A left click at (x, y) in CSS pixels.
  void Click(const std::string& session, double x, double y) {
    for (const char* type : {"mousePressed", "mouseReleased"}) {
      Call("Input.dispatchMouseEvent",
           std::string("{\"type\":\"") + type + "\",\"x\":" + std::to_string(x) +
               ",\"y\":" + std::to_string(y) + ",\"button\":\"left\",\"clickCount\":1}",
           session);
    }
  }

  // What the tab shows now.
  bool Screenshot(const std::string& session, host::RgbImage& image, std::string& error) {
    const std::string reply = Call("Page.captureScreenshot", "{\"format\":\"png\"}", session);
    const std::string png = Base64Decode(StringField(reply, "data"));
    const std::filesystem::path file = profile_.string() + "-shot.png";
    {
      FILE* out = std::fopen(file.c_str(), "wb");
      if (!out) {
        error = "cannot write " + file.string();
        return false;
      }
      std::fwrite(png.data(), 1, png.size(), out);
      std::fclose(out);
    }
    const bool ok = host::ReadPngFile(file, &image, &error);
    std::filesystem::remove(file);
    return ok;
  }

  // The string value of the first `"name":"..."` in a JSON message.
  static std::string StringField(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    size_t at = json.find(key);
    if (at == std::string::npos) return "";
    std::string value;
    for (at += key.size(); at < json.size() && json[at] != '"'; ++at) {
      if (json[at] != '\\') {
        value += json[at];
        continue;
      }
      const char e = json[++at];
      if (e == 'n') {
        value += '\n';
      } else if (e == 't') {
        value += '\t';
      } else if (e == 'u') {
        const unsigned code = std::stoul(json.substr(at + 1, 4), nullptr, 16);
        at += 4;
        if (code < 0x80) {
          value += static_cast<char>(code);
        } else if (code < 0x800) {
          value += static_cast<char>(0xC0 | code >> 6);
          value += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          value += static_cast<char>(0xE0 | code >> 12);
          value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          value += static_cast<char>(0x80 | (code & 0x3F));
        }
      } else {
        value += e;
      }
    }
    return value;
  }

  static std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    return out + "\"";
  }

 private:
  int Send(const std::string& method, const std::string& params, const std::string& session) {
    const int id = ++last_id_;
    std::string message =
        "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
    if (!session.empty()) message += ",\"sessionId\":\"" + session + "\"";
    message += "}";
    message += '\0';
    size_t sent = 0;
    while (sent < message.size()) {
      const ssize_t n = ::write(to_browser_, message.data() + sent, message.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    return id;
  }

  bool Receive(std::string& message) {
    for (;;) {
      const size_t end = buffer_.find('\0');
      if (end != std::string::npos) {
        message = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      char chunk[65536];
      const ssize_t n = ::read(from_browser_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  static std::string Base64Decode(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
      int v;
      if (c >= 'A' && c <= 'Z')
        v = c - 'A';
      else if (c >= 'a' && c <= 'z')
        v = c - 'a' + 26;
      else if (c >= '0' && c <= '9')
        v = c - '0' + 52;
      else if (c == '+')
        v = 62;
      else if (c == '/')
        v = 63;
      else
        continue;
      bits = bits << 6 | static_cast<uint32_t>(v);
      count += 6;
      if (count >= 8) {
        count -= 8;
        out += static_cast<char>((bits >> count) & 0xFF);
      }
    }
    return out;
  }

  static inline int counter_ = 0;
  pid_t pid_ = -1;
  int to_browser_ = -1, from_browser_ = -1;
  int last_id_ = 0;
  std::string buffer_;
  std::filesystem::path profile_;
};

}  // namespace miralux::e2e
