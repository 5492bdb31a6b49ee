// The program's knowledge of the decoder chip (address bytes 0x22 write,
// 0x23 read): registers written from RegisterShadow, page requests, arrival
// checks and copies of page memories, text into page memories, the broadcast
// clock, reveal, and the start-up search and set-up of the decoder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "program/driver/page_number.h"
#include "program/program.h"

namespace miralux {

constexpr uint8_t kDecoderWrite = 0x22;
constexpr uint8_t kDecoderRead = 0x23;

// Sends register `reg` (0..11) with its RegisterShadow value.
bool DecoderWriteRegister(Program& p, uint8_t reg);
// Reads the status byte into `status`.
bool DecoderReadStatus(Program& p, uint8_t& status);
// True exactly once for every page that newly arrives in the page memory.
bool DecoderPageArrived(Program& p, uint8_t page_memory);
// Programs the page memory's request for `page` (3 characters, "*" a
// wildcard) and `subcode` (4 characters; bit 7 of the fourth marks a
// capture-once request), then writes the search marker into its header row.
void DecoderRequestPage(Program& p, uint8_t page_memory, const PageNumber& page,
                        const std::string& subcode);
// The same request without the search marker: the program reads the page
// memory's header row itself and has no use for the marker there.
void DecoderRequestPageUnmarked(Program& p, uint8_t page_memory, const PageNumber& page,
                                const std::string& subcode);
// Copies the page memory into work image 0; sets PageMemoryReadStatus.
void DecoderReadPage(Program& p, uint8_t page_memory);
// Reads `count` bytes of the page memory from (row, column) on, the memory
// pointer moving on row by row; false when a transfer failed.
bool DecoderReadMemory(Program& p, uint8_t page_memory, uint8_t row, uint8_t column, uint16_t count,
                       uint8_t* out);
// Stores up to 255 bytes of `text` from (row, column) on.
bool DecoderWriteText(Program& p, uint8_t page_memory, uint8_t row, uint8_t column,
                      std::string_view text);
// "hh:mm:ss" from the display memory's header, or "" when unreadable.
std::string DecoderReadClock(Program& p);
void DecoderToggleReveal(Program& p);
// Clears page memories 0..7, each followed by a pause for the chip;
// `cleared` (when given) runs after each pause with the memory's number.
void DecoderInitMemories(Program& p, const std::function<void(uint8_t)>& cleared = {});
// Binds the interface, finds the decoder (on a printer port: the first of
// PrinterPortTable that answers) and sets its registers; true when found and
// every register was written. `cleared` as for DecoderInitMemories.
bool DecoderInit(Program& p, const std::function<void(uint8_t)>& cleared = {});

}  // namespace miralux
