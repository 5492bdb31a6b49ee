// The user's settings, loaded from the setup file at start and changed at
// once by the dialogs; written back only when the user saves.
#pragma once

#include <cstdint>
#include <string>

namespace miralux {

// One I2C line of the generic "PORT" interface: a bit (mask) of a port,
// possibly inverted.
struct PortLine {
  uint16_t port = 0;
  uint8_t mask = 0;
  bool inverted = false;

  bool operator==(const PortLine&) const = default;
};

struct Settings {
  std::string PageFileDirectory;
  uint16_t SinglePageTimeLimit = 45;
  uint16_t OtherPageTimeLimit = 70;
  uint16_t SubpageTimeLimit = 70;
  uint32_t BttRefreshSeconds = 600;
  uint16_t BttPageMemory = 1;
  uint16_t ScanStep = 20;
  uint16_t BitDelayCount = 15;
  uint16_t SignalAlarmSeconds = 15;
  bool Register1Bit6Off = false;
  bool AcquireInPageMemory0 = true;
  uint16_t MaxSubpages = 24;
  bool SortTitleList = true;
  // Every machine the program runs on has a VGA: mosaics are shown from the
  // start. A setup file keeps what the user chose.
  bool UseVgaFont = true;
  bool BrightColours = false;
  bool EightDotCharacters = false;
  bool CompareWithSaved = false;
  bool ReleaseTimeSlice = false;
  bool QueueMode = false;
  // The four interface flags; at most one is set, none when the setup file
  // names no known interface.
  bool InterfaceLpt = true;
  bool InterfaceElv = false;
  bool InterfaceQz = false;
  bool InterfacePort = false;
  uint16_t BasePort = 0x300;
  PortLine SdaOutLine{0, 0, true};
  PortLine SdaInLine{0, 0, false};
  PortLine SclOutLine{0, 0, true};
  // Background collection on capture-once wildcard requests instead of one
  // page per page memory. A setup file written before this switch existed
  // reads as off; a first start writes it on.
  bool FastCollection = false;

  // Derived, not stored.
  bool AlarmEnabled = true;
  bool SetupMissing = false;
};

}  // namespace miralux
