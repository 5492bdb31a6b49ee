/*
 * Turns an address text into a live teletext source fed from a UDP socket. The text is parsed, a
 * socket is bound to the address and, for a multicast address, joined to the group; a reader then
 * takes over the socket and is handed to the transport stream pump behind a LiveSource. On each
 * read the reader strips any RTP header from the datagrams, so what it delivers is a plain run of
 * transport stream bytes.
 */
#include "broadcast/udp_source.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "broadcast/stream_source.h"

namespace broadcast {
namespace {

constexpr uint8_t kSync = 0x47;

// Owns the socket from construction on and closes it when destroyed.
class UdpReader : public ByteReader {
 public:
  UdpReader(int fd, std::string name) : fd_(fd), name_(std::move(name)), datagram_(65536) {}
  ~UdpReader() override { ::close(fd_); }

  // Returns the number of bytes stored. 0 covers a timeout, a failed poll and datagrams that held
  // no usable payload alike.
  long Read(uint8_t* data, size_t size, int wait_ms) override {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return 0;
    // Every datagram that has come, while there is room for one more.
    size_t filled = 0;
    // The first datagram is taken whatever the size of `data`; later ones need room for a full
    // 65536 bytes. With a size of 131072 and payloads of 1316, reading goes on until more than
    // 65536 bytes are filled or the socket is empty.
    while (filled + datagram_.size() <= size || filled == 0) {
      const ssize_t got = ::recv(fd_, datagram_.data(), datagram_.size(), MSG_DONTWAIT);
      if (got <= 0) break;
      size_t offset = 0, length = 0;
      if (!UdpPayload(datagram_.data(), static_cast<size_t>(got), &offset, &length)) continue;
      // Bites only on the first datagram, when `data` is smaller than its payload; the rest of
      // that payload is dropped.
      length = std::min(length, size - filled);
      std::memcpy(data + filled, datagram_.data() + offset, length);
      filled += length;
    }
    return static_cast<long>(filled);
  }

 private:
  int fd_;
  std::string name_;
  std::vector<uint8_t> datagram_;
};

// EAI_SYSTEM means the cause is in errno, so this must be called before anything else can change
// it.
std::string GaiMessage(int code) {
  return code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code);
}

}  // namespace

bool ParseUdpAddress(const std::string& text, UdpAddress* address, std::string* error) {
  std::string rest = text;
  if (!rest.empty() && rest[0] == '@') rest.erase(0, 1);
  size_t colon;
  // An IPv6 address has colons of its own, so the port is looked for after the bracket.
  // "[ff02::1]:5000:577" gives the host "ff02::1" and leaves "5000:577" for the port and PID.
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      *error = "bad address \"" + text + "\" (use udp://[@]ADDR:PORT[:PID])";
      return false;
    }
    address->host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.find(':');
    if (colon == std::string::npos) {
      *error = "bad address \"" + text + "\": no port (use udp://[@]ADDR:PORT)";
      return false;
    }
    address->host = rest.substr(0, colon);
  }
  std::string port = rest.substr(colon + 1);
  const size_t pid_colon = port.find(':');
  if (pid_colon != std::string::npos) {
    const std::string pid = port.substr(pid_colon + 1);
    port.erase(pid_colon);
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos ||
        std::stol(pid) > 0x1FFF) {
      *error = "PID " + pid + " is out of range (a PID is 0 to 8191)";
      return false;
    }
    // Written only when a PID is given; otherwise the caller's value stays, -1 in a fresh
    // UdpAddress.
    address->pid = std::stoi(pid);
  }
  // The order matters: std::stoi is reached only with one to five digits, so it neither throws nor
  // overflows.
  if (port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) == 0 ||
      std::stoi(port) > 65535) {
    *error = "bad port \"" + port + "\" in \"" + text + "\" (1 to 65535)";
    return false;
  }
  address->port = std::stoi(port);
  return true;
}

bool UdpPayload(const uint8_t* d, size_t length, size_t* offset, size_t* size) {
  if (length == 0) return false;
  // RTP version 2 starts with a byte from 0x80 to 0xBF, so 0x47 cannot be mistaken for it.
  if (d[0] == kSync) {
    *offset = 0;
    *size = length;
    return true;
  }
  // RTP version 2: fixed header, contributing sources, an extension, and
  // padding at the end.
  if (length < 12 || (d[0] >> 6) != 2) return false;
  // The low four bits count the contributing sources, four bytes each: 0x82 puts the payload at 12
  // + 8 = 20.
  size_t at = 12 + 4 * static_cast<size_t>(d[0] & 0x0F);
  if ((d[0] & 0x10) != 0) {
    if (at + 4 > length) return false;
    // The extension length is in 32-bit words and leaves out its own four-byte header. Three words
    // after a bare 12-byte header move `at` to 12 + 4 + 12 = 28.
    at += 4 + 4 * static_cast<size_t>(d[at + 2] << 8 | d[at + 3]);
  }
  size_t end = length;
  if ((d[0] & 0x20) != 0) {
    // The last byte counts the padding, itself included. A count above the length would make `end`
    // wrap around.
    if (d[length - 1] > length) return false;
    end -= d[length - 1];
  }
  if (at >= end) return false;
  *offset = at;
  *size = end - at;
  return true;
}

std::unique_ptr<PacketSource> OpenUdpSource(const std::string& text, double first_line_seconds,
                                            std::string* error) {
  UdpAddress address;
  if (!ParseUdpAddress(text, &address, error)) return nullptr;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  // Numeric addresses only: a stream is joined, never looked up by name.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV | AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  const int code = ::getaddrinfo(address.host.empty() ? nullptr : address.host.c_str(),
                                 port.c_str(), &hints, &found);
  if (code != 0) {
    *error = "bad address \"" + address.host + "\" (an IPv4 or IPv6 address): " + GaiMessage(code);
    return nullptr;
  }
  // Points into the list from getaddrinfo, which therefore is freed only after the bind and the
  // join.
  const addrinfo& a = *found;
  const int fd = ::socket(a.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    ::freeaddrinfo(found);
    return nullptr;
  }
  // Has to be set before bind to have an effect; it lets several receivers that all set it share a
  // multicast port.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // A deep receive buffer rides out a busy host.
  const int buffer = 4 << 20;
  // Forcing the size past the system limit needs a privilege; without it the plain option asks for
  // as much as the limit allows.
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  bool ok = ::bind(fd, a.ai_addr, a.ai_addrlen) == 0;
  // The text is made at once, as later calls may overwrite errno.
  std::string why = ok ? "" : "cannot listen on " + text + ": " + std::strerror(errno);
  if (ok && a.ai_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(a.ai_addr);
    if (IN_MULTICAST(ntohl(in->sin_addr.s_addr))) {
      ip_mreq join{};
      join.imr_multiaddr = in->sin_addr;
      // No interface is named, so the system picks one for the group.
      join.imr_interface.s_addr = htonl(INADDR_ANY);
      ok = ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0;
      if (!ok) why = "cannot join multicast group " + address.host + ": " + std::strerror(errno);
    }
  } else if (ok && a.ai_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a.ai_addr);
    if (IN6_IS_ADDR_MULTICAST(&in6->sin6_addr)) {
      ipv6_mreq join{};
      join.ipv6mr_multiaddr = in6->sin6_addr;
      ok = ::setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &join, sizeof join) == 0;
      if (!ok) why = "cannot join multicast group " + address.host + ": " + std::strerror(errno);
    }
  }
  ::freeaddrinfo(found);
  if (!ok) {
    ::close(fd);
    *error = why;
    return nullptr;
  }
  // From here the reader owns the socket, so no path below closes it.
  auto reader = std::make_unique<UdpReader>(fd, text);
  return LiveSource::Start(std::make_unique<TsStreamPump>(std::move(reader), address.pid),
                           first_line_seconds, error);
}

}  // namespace broadcast
