/*
 * Exercises the machine through its public interface: clock, keyboard ring, text screen, VGA font
 * plane, ports, heap, printer, host callbacks and pacing. Each test builds its own Machine from
 * ConfigAt, so no machine state passes from one test to another. Most run in virtual time, where
 * elapsed time depends only on the operations made and can be compared exactly; the wall-time
 * tests check bounds as well, since real sleeps vary. Printer tests let the machine end, or flush
 * the job, before they read the files it leaves on the host.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace pc {
namespace {

namespace fs = std::filesystem;

// Leaves the time mode at its virtual default, and puts drive C: and the default print spool in
// the test's temporary folder.
MachineConfig ConfigAt(double time_of_day) {
  MachineConfig c;
  c.start_time_of_day = time_of_day;
  c.home = ::testing::TempDir();
  return c;
}

// Reads the count as a program would, from memory through Peek. Virtual time stands still between
// the two reads, so both halves belong to the same count.
uint32_t TickWord(Machine& m) {
  return static_cast<uint32_t>(m.PeekWord(0x40, 0x6C)) |
         static_cast<uint32_t>(m.PeekWord(0x40, 0x6E)) << 16;
}

TEST(MachineClockTest, TickCountInTheDataArea) {
  struct Case {
    double time_of_day;
    uint32_t ticks;
  };
  // The values fit 1,573,040 ticks a day, cut down to whole ticks: 3600 s gives 65543.3 and so
  // 65543, and 86399.99 s gives 1573039.8 and so 1573039.
  const Case cases[] = {
      {0.0, 0},        {1.0, 18},  // 18.2 ticks a second
      {3600.0, 65543}, {43200.0, 786520}, {86400.0 - 0.01, 1'573'039},
      {86400.0, 0},  // midnight wraps
  };
  for (const Case& c : cases) {
    Machine m(ConfigAt(c.time_of_day));
    EXPECT_EQ(TickWord(m), c.ticks) << c.time_of_day;
    EXPECT_EQ(m.BiosTickCount(), c.ticks) << c.time_of_day;
  }
}

TEST(MachineClockTest, VirtualTimeMovesOnlyWithOperations) {
  // Starts one second before midnight, so that the delays below carry the clock over it.
  Machine m(ConfigAt(86400.0 - 1.0));
  uint64_t t0 = m.NowMicros();
  EXPECT_EQ(m.NowMicros(), t0);
  m.In(0x3DA);
  m.Out(0x80, 1);
  EXPECT_EQ(m.NowMicros() - t0, 2u);  // a port access costs 1 us
  m.KeyAvailable();
  EXPECT_EQ(m.NowMicros() - t0, 1002u);  // an empty poll 1 ms
  m.ReleaseTimeSlice();
  EXPECT_EQ(m.NowMicros() - t0, 2002u);
  m.Delay(1500);
  EXPECT_EQ(m.NowMicros() - t0, 1'502'002u);
  // 1.502 s after the start is 0.502 s past midnight, which makes 9 ticks.
  EXPECT_LT(TickWord(m), 10u);  // past midnight now
  m.Tone(880, 250);
  EXPECT_EQ(m.NowMicros() - t0, 1'752'002u);
  ASSERT_EQ(m.tones().size(), 1u);
  EXPECT_EQ(m.tones()[0], std::make_pair(880u, 250u));
}

TEST(MachineClockTest, SetTimeOfDayMovesTheTickCountOnly) {
  Machine m(ConfigAt(12 * 3600.0));
  uint64_t t0 = m.NowMicros();
  ASSERT_TRUE(m.SetTimeOfDay(23, 59, 59, 50));
  EXPECT_EQ(m.NowMicros(), t0);
  EXPECT_NEAR(m.TimeOfDaySeconds(), 86399.5, 1e-6);
  // Half a second before midnight is 9.1 ticks short of 1,573,040, so the count is 1,573,030.
  EXPECT_EQ(TickWord(m), 1'573'030u);
  m.Delay(600);
  // 600 ms later the clock stands 0.1 s past midnight, at 1 tick.
  EXPECT_LT(TickWord(m), 3u);
  EXPECT_FALSE(m.SetTimeOfDay(24, 0, 0, 0));
  EXPECT_FALSE(m.SetTimeOfDay(1, 60, 0, 0));
}

TEST(MachineKeyboardTest, RingKeepsOrderAcrossTheWrap) {
  Machine m(ConfigAt(0));
  EXPECT_EQ(m.PeekWord(0x40, 0x80), 0x1E);
  EXPECT_EQ(m.PeekWord(0x40, 0x82), 0x3E);
  // Running numbers as key words make a lost, repeated or swapped key show up as a wrong value.
  uint16_t next_in = 1, next_out = 1;
  // Several rounds of 10 in, 10 out walk head and tail around the ring.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(m.PushKeyWord(next_in++));
    EXPECT_EQ(m.KeysBuffered(), 10);
    for (int i = 0; i < 10; ++i) {
      // Must be read before ReadKeyWord, which moves the head on.
      uint16_t head = m.PeekWord(0x40, 0x1A);
      EXPECT_GE(head, 0x1E);
      EXPECT_LT(head, 0x3E);
      EXPECT_EQ(m.PeekWord(0x40, head), next_out);  // the word really is in the data area
      EXPECT_EQ(m.ReadKeyWord(), next_out++);
    }
  }
  EXPECT_FALSE(m.KeyAvailable());
}

TEST(MachineKeyboardTest, FullBufferDropsTheKey) {
  Machine m(ConfigAt(0));
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(m.PushKeyWord(static_cast<uint16_t>(0x1E61 + i))) << i;
  EXPECT_EQ(m.KeyRoom(), 0);
  // The dropped key must not overwrite a waiting one; the reads below find the first 15 unharmed.
  EXPECT_FALSE(m.PushKeyWord(0x011B));
  EXPECT_EQ(m.ReadKeyWord(), 0x1E61);
  // One read frees one slot, and the new key queues behind the 14 still waiting.
  EXPECT_TRUE(m.PushKeyWord(0x011B));
  for (int i = 1; i < 15; ++i) EXPECT_EQ(m.ReadKeyWord(), 0x1E61 + i);
  EXPECT_EQ(m.ReadKeyWord(), 0x011B);
}

TEST(MachineKeyboardTest, ProgramMayFlushByMovingTheHead) {
  Machine m(ConfigAt(0));
  m.PushKeyWord(0x1C0D);
  m.PushKeyWord(0x011B);
  // Head equal to tail means empty, so copying the tail into the head discards both keys without
  // reading them.
  m.PokeWord(0x40, 0x1A, m.PeekWord(0x40, 0x1C));
  EXPECT_FALSE(m.KeyAvailable());
  EXPECT_EQ(m.KeysBuffered(), 0);
}

TEST(MachineKeyboardTest, WaitingWithoutAnyKeySourceEndsTheRun) {
  Machine m(ConfigAt(0));
  try {
    m.ReadKeyWord();
    // Reached only if the wait returns; the expected way out is the exception that Terminate
    // throws.
    FAIL() << "returned without a key";
  } catch (const Terminated& t) {
    EXPECT_EQ(t.code, 255);
  }
}

TEST(MachineVideoTest, ModesSetTheDataAreaAndClearTheScreen) {
  struct Case {
    uint8_t mode;
    int columns;
    uint16_t segment;
  };
  const Case cases[] = {{1, 40, 0xB800}, {3, 80, 0xB800}, {7, 80, 0xB000}};
  for (const Case& c : cases) {
    Machine m(ConfigAt(0));
    // Dirties the first cell of the segment under test, so that the blank found after the mode set
    // proves the clearing.
    m.Poke(c.segment, 0, 'X');
    m.SetVideoMode(c.mode);
    EXPECT_EQ(m.VideoMode(), c.mode);
    EXPECT_EQ(m.Peek(0x40, 0x49), c.mode);
    EXPECT_EQ(m.PeekWord(0x40, 0x4A), c.columns);
    EXPECT_EQ(m.ScreenColumns(), c.columns);
    EXPECT_EQ(m.ScreenSegment(), c.segment);
    EXPECT_EQ(m.ScreenChar(0, 0), ' ');
    EXPECT_EQ(m.ScreenAttr(0, 0), 0x07);
    // Cell (col, row) is at (row * columns + col) * 2.
    m.Poke(c.segment, static_cast<uint16_t>((2 * c.columns + 5) * 2), 'Q');
    m.Poke(c.segment, static_cast<uint16_t>((2 * c.columns + 5) * 2 + 1), 0x1E);
    EXPECT_EQ(m.ScreenChar(5, 2), 'Q');
    EXPECT_EQ(m.ScreenAttr(5, 2), 0x1E);
    // Comes from the configuration, so it stays 3 whatever mode was set since.
    EXPECT_EQ(m.StartupVideoMode(), 3);
  }
}

TEST(MachineVideoTest, WritesBeyondThePageStayInMemoryUnseen) {
  Machine m(ConfigAt(0));
  m.SetVideoMode(1);
  uint64_t generation = m.screen_generation();
  // The page takes 2000 bytes, so offset 2010 is the first byte of a cell beyond it.
  m.Poke(0xB800, 40 * 25 * 2 + 10, 'Z');  // past the 40 x 25 page
  EXPECT_EQ(m.Peek(0xB800, 40 * 25 * 2 + 10), 'Z');
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 40; ++col) EXPECT_NE(m.ScreenChar(col, row), 'Z');
  // Writes to hidden text memory count as changes too, since Poke does not ask what is visible.
  EXPECT_GT(m.screen_generation(), generation);
  m.Poke(0xB800, 0x7FFF, 1);  // the last byte of the 32 KB
  EXPECT_EQ(m.Peek(0xB800, 0x7FFF), 1);
}

TEST(MachineVideoTest, OnlyChangesOfTheScreenOrCursorCountAsNew) {
  Machine m(ConfigAt(0));
  struct Case {
    const char* name;
    std::function<void(Machine&)> act;
    bool news;
  };
  // The cases share one machine and must run in this order: each repeat relies on the state that
  // the case before it left.
  const Case cases[] = {
      {"a new character", [](Machine& mm) { mm.Poke(0xB800, 0, 'A'); }, true},
      {"the same character again", [](Machine& mm) { mm.Poke(0xB800, 0, 'A'); }, false},
      {"a new attribute", [](Machine& mm) { mm.Poke(0xB800, 1, 0x1E); }, true},
      {"the cursor moved", [](Machine& mm) { mm.SetCursorPosition(3, 4); }, true},
      {"the cursor set where it is", [](Machine& mm) { mm.SetCursorPosition(3, 4); }, false},
      {"the cursor hidden", [](Machine& mm) { mm.SetCursorShape(0x20, 0); }, true},
      {"the cursor hidden again", [](Machine& mm) { mm.SetCursorShape(0x20, 0); }, false},
      {"a mode set", [](Machine& mm) { mm.SetVideoMode(3); }, true},
  };
  for (const Case& c : cases) {
    const uint64_t before = m.screen_generation();
    c.act(m);
    // Tests for a difference, not for a step of one, as a single mode set may raise the counter
    // more than once.
    EXPECT_EQ(m.screen_generation() != before, c.news) << c.name;
  }
}

TEST(MachineVideoTest, ConsoleTextLandsInScreenMemory) {
  Machine m(ConfigAt(0));
  m.ConsoleClear();
  // Console positions count from 1, so this is cell (4, 2) in the 0-based terms of ScreenChar.
  m.ConsoleGotoXY(5, 3);
  m.ConsoleWrite("Datei : X", 0x0C);
  EXPECT_EQ(m.ScreenChar(4, 2), 'D');
  EXPECT_EQ(m.ScreenAttr(4, 2), 0x0C);
  // The ninth character lands in column 4 + 8 = 12, which leaves the cursor in column 13.
  EXPECT_EQ(m.ScreenChar(12, 2), 'X');
  EXPECT_EQ(m.cursor_column(), 13);
  EXPECT_EQ(m.cursor_row(), 2);
  m.ConsoleWrite("\r\nnext");
  EXPECT_EQ(m.ScreenChar(0, 3), 'n');
  // Writing past the last row scrolls the screen up.
  m.ConsoleGotoXY(1, 25);
  // The newline on the last row scrolls, so the text just written ends up one row higher and the
  // last row is blank.
  m.ConsoleWrite("bottom\r\n");
  EXPECT_EQ(m.ScreenChar(0, 23), 'b');
  EXPECT_EQ(m.ScreenChar(0, 24), ' ');
  EXPECT_EQ(m.ScreenChar(0, 2), 'n');  // row 3 moved up to row 2
}

TEST(MachineVideoTest, CursorShapeAndPosition) {
  Machine m(ConfigAt(0));
  EXPECT_TRUE(m.CursorVisible());
  m.SetCursorShape(0x20, 0x00);
  EXPECT_FALSE(m.CursorVisible());
  m.SetCursorShape(0x0E, 0x0F);
  EXPECT_TRUE(m.CursorVisible());
  // The start line is in the high byte and the end line in the low byte.
  EXPECT_EQ(m.PeekWord(0x40, 0x60), 0x0E0F);
  m.SetCursorPosition(12, 7);
  // Row 7 in the high byte, column 12 (0x0C) in the low byte.
  EXPECT_EQ(m.PeekWord(0x40, 0x50), 0x070C);
}

// The font-plane sequences of the program's display code, written through
// the ports as it writes them.
void FontPlaneOpen(Machine& m) {
  m.DisableInterrupts();
  // Each word carries a register index in its low byte and the value in its high byte: 0x0402 puts
  // 4 into sequencer register 2, the map mask, which picks plane 2 alone.
  for (uint16_t w : {0x0100, 0x0402, 0x0704, 0x0300}) m.OutWord(0x3C4, w);
  m.EnableInterrupts();
  for (uint16_t w : {0x0204, 0x0005, 0x0006}) m.OutWord(0x3CE, w);
}

// Undoes FontPlaneOpen: the map mask goes back to planes 0 and 1, which hold the text, and segment
// 0xA000 no longer leads to the font.
void FontPlaneClose(Machine& m) {
  m.DisableInterrupts();
  for (uint16_t w : {0x0100, 0x0302, 0x0304, 0x0300}) m.OutWord(0x3C4, w);
  m.EnableInterrupts();
  for (uint16_t w : {0x0004, 0x1005, 0x0E06}) m.OutWord(0x3CE, w);
}

TEST(MachineVgaTest, FontPlaneSequenceLoadsGlyphMemory) {
  Machine m(ConfigAt(0));
  m.Poke(0xB800, 0, 'A');
  // 256 glyphs of 32 bytes each; the plane keeps 32 rows per glyph even when fewer are shown.
  std::vector<uint8_t> font(8192);
  // Without i / 256 the pattern would repeat every 256 bytes, so glyph 8 would equal glyph 0 and a
  // misplaced glyph could go unnoticed.
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 7 + i / 256);
  FontPlaneOpen(m);
  EXPECT_TRUE(m.vga().MapsSegmentA000());
  m.PokeBlock(0xA000, 0, font.data(), font.size());
  EXPECT_EQ(m.Peek(0xA000, 100), font[100]);  // read map 2 reads it back
  FontPlaneClose(m);
  EXPECT_FALSE(m.vga().MapsSegmentA000());
  for (int code = 0; code < 256; ++code)
    ASSERT_EQ(0,
              std::memcmp(m.vga().Glyph(static_cast<uint8_t>(code)), font.data() + code * 32, 32))
        << code;
  // Text memory is untouched, and 0xA000 is no longer the font.
  EXPECT_EQ(m.ScreenChar(0, 0), 'A');
  // With the plane closed this goes to ordinary memory, and glyph 0 keeps its first row.
  m.Poke(0xA000, 0, 0x55);
  EXPECT_EQ(m.vga().Glyph(0)[0], font[0]);
  // The last values that FontPlaneClose wrote to these registers: 0x0E06 for graphics register 6,
  // 0x0304 for sequencer register 4.
  EXPECT_EQ(m.vga().graphics(6), 0x0E);
  EXPECT_EQ(m.vga().sequencer(4), 0x03);
}

TEST(MachineVgaTest, FontWritesNeedThePlaneMapped) {
  Machine m(ConfigAt(0));
  // Offset 32 is the first row of glyph 1. Writing the inverted byte makes sure that a write which
  // got through would show.
  uint8_t before = m.vga().Glyph(1)[0];
  m.Poke(0xA000, 32, static_cast<uint8_t>(~before));  // colour text mode: not the font
  EXPECT_EQ(m.vga().Glyph(1)[0], before);
  // Map mask without plane 2 writes nothing to the font either.
  FontPlaneOpen(m);
  // Sets the mask to 3, planes 0 and 1, while the window at 0xA000 stays open; plane 2 would need
  // bit 2.
  m.OutWord(0x3C4, 0x0302);
  m.Poke(0xA000, 32, static_cast<uint8_t>(~before));
  EXPECT_EQ(m.vga().Glyph(1)[0], before);
}

TEST(MachineVgaTest, RomFontAndModeSetRestoreTheBuiltInGlyphs) {
  Machine m(ConfigAt(0));
  const uint8_t* rom = Machine::RomFont();
  // Code page 437 'A': a non-empty glyph whose rows differ from blank.
  int lit = 0;
  // The ROM font packs 16 bytes per glyph, whereas glyph memory is spaced 32 bytes apart, hence
  // 'A' * 16 here and 'A' * 32 below.
  for (int row = 0; row < 16; ++row) lit += rom['A' * 16 + row] != 0;
  EXPECT_GT(lit, 5);
  for (int row = 0; row < 16; ++row) EXPECT_EQ(rom[' ' * 16 + row], 0) << row;
  EXPECT_EQ(0, std::memcmp(m.vga().Glyph('A'), rom + 'A' * 16, 16));
  EXPECT_EQ(m.vga().Glyph('A')[16], 0);  // rows 16..31 padded

  FontPlaneOpen(m);
  // Overwrites all 32 rows, so that the reload has something to restore.
  for (int i = 0; i < 32; ++i) m.Poke(0xA000, static_cast<uint16_t>('A' * 32 + i), 0xFF);
  FontPlaneClose(m);
  EXPECT_EQ(m.vga().Glyph('A')[0], 0xFF);
  m.LoadRomFont();
  EXPECT_EQ(0, std::memcmp(m.vga().Glyph('A'), rom + 'A' * 16, 16));
}

TEST(MachineVgaTest, AttributeControllerFlipFlop) {
  Machine m(ConfigAt(0));
  EXPECT_EQ(m.vga().PaletteRegister(6), 0x14);
  // Bright palette: index and value pairs after a reset of the flip-flop.
  m.In(0x3DA);
  for (auto [index, value] :
       std::array<std::pair<uint8_t, uint8_t>, 3>{{{6, 0x3E}, {7, 0x3F}, {4, 0x24}}}) {
    m.Out(0x3C0, index);
    m.Out(0x3C0, value);
  }
  // An index write with bit 5 set turns the display on, which display_enabled confirms below; no
  // value follows, so the read after it resets the flip-flop.
  m.Out(0x3C0, 0x20);
  m.In(0x3DA);
  EXPECT_EQ(m.vga().PaletteRegister(6), 0x3E);
  EXPECT_EQ(m.vga().PaletteRegister(7), 0x3F);
  EXPECT_EQ(m.vga().PaletteRegister(4), 0x24);
  EXPECT_TRUE(m.vga().display_enabled());
  EXPECT_FALSE(m.vga().attribute_expects_data());
  // Text colour 4 is looked up through palette register 4, which the loop set to 0x24.
  Rgb red = m.vga().TextColour(4);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);

  // Without the reset, a stray write leaves the flip-flop in the data state
  // and the next pair lands the wrong way round: the index becomes a value.
  m.Out(0x3C0, 0x06);
  EXPECT_TRUE(m.vga().attribute_expects_data());
  m.Out(0x3C0, 0x07);  // value 7 into register 6
  m.Out(0x3C0, 0x3F);  // taken as an index
  EXPECT_EQ(m.vga().PaletteRegister(6), 0x07);
  m.In(0x3DA);
  EXPECT_FALSE(m.vga().attribute_expects_data());
}

TEST(MachineVgaTest, CharacterWidthFromClockingMode) {
  Machine m(ConfigAt(0));
  EXPECT_EQ(m.vga().CellWidth(), 9);
  // Eight-dot cells: clock select 0, then clocking mode bit 0.
  m.Out(0x3C2, m.In(0x3CC) & 0xF3);
  m.Out(0x3C4, 0);
  m.Out(0x3C5, 1);
  m.Out(0x3C4, 1);
  // Read first and written back with bit 0 added, so the other clocking bits survive.
  uint8_t clocking = m.In(0x3C5);
  m.Out(0x3C5, clocking | 0x01);
  m.Out(0x3C4, 0);
  m.Out(0x3C5, 3);
  EXPECT_EQ(m.vga().CellWidth(), 8);
  EXPECT_EQ(m.vga().DotClockSelect(), 0);
  m.SetVideoMode(3);  // a mode set brings back nine dots
  EXPECT_EQ(m.vga().CellWidth(), 9);
  EXPECT_EQ(m.vga().DotClockSelect(), 1);
  EXPECT_EQ(m.vga().PaletteRegister(6), 0x14);
}

// Answers reads with one fixed byte, so a test can tell which device owns a port, and logs writes
// in order, so it can check how a word output is split.
class RecordingDevice : public PortDevice {
 public:
  explicit RecordingDevice(uint8_t answer) : answer_(answer) {}
  uint8_t In(uint16_t port) override {
    last_port = port;
    return answer_;
  }
  void Out(uint16_t port, uint8_t value) override { writes.emplace_back(port, value); }
  uint16_t last_port = 0;
  std::vector<std::pair<uint16_t, uint8_t>> writes;

 private:
  uint8_t answer_;
};

TEST(PortBusTest, ClaimsReleaseAndUnmappedPorts) {
  Machine m(ConfigAt(0));
  EXPECT_EQ(m.In(0x278), 0xFF);         // LPT2 is left free for the board
  EXPECT_EQ(m.In(0x379) & 0xE8, 0xC8);  // the printer on LPT1 is ready
  RecordingDevice board(0x5A), second(0x33);
  m.ports().Claim(0x278, 0x27A, &board);
  EXPECT_EQ(m.In(0x279), 0x5A);
  EXPECT_EQ(board.last_port, 0x279);
  // A word output becomes two byte writes: the low byte to the port itself, the high byte to the
  // next one.
  m.OutWord(0x278, 0x1234);
  ASSERT_EQ(board.writes.size(), 2u);
  EXPECT_EQ(board.writes[0], std::make_pair(uint16_t{0x278}, uint8_t{0x34}));
  EXPECT_EQ(board.writes[1], std::make_pair(uint16_t{0x279}, uint8_t{0x12}));

  // A later claim wins, also over the built-in printer; releasing it brings
  // the earlier owner back.
  m.ports().Claim(0x378, 0x37A, &second);
  EXPECT_EQ(m.In(0x379), 0x33);
  // Overlaps only one port of the board's range, so 0x278 must still reach the board.
  m.ports().Claim(0x279, 0x279, &second);
  EXPECT_EQ(m.In(0x279), 0x33);
  EXPECT_EQ(m.In(0x278), 0x5A);
  // Drops both claims of this device at once, the single port and the three over the printer.
  m.ports().Release(&second);
  EXPECT_EQ(m.In(0x279), 0x5A);
  EXPECT_EQ(m.In(0x379) & 0xE8, 0xC8);
  m.ports().Release(&board);
  EXPECT_EQ(m.In(0x279), 0xFF);
  m.Out(0x279, 1);  // ignored
}

TEST(MachineHeapTest, BudgetLimitsAllocations) {
  MachineConfig c = ConfigAt(0);
  c.free_memory = 100'000;
  Machine m(c);
  Heap& heap = m.heap();
  EXPECT_EQ(heap.FreeBytes(), 100'000u);
  void* a = nullptr;
  void* b = nullptr;
  // Starts out non-null, so the check below shows that a failed allocation clears the pointer.
  void* big = reinterpret_cast<void*>(1);
  ASSERT_TRUE(heap.Allocate(60'600, &a));
  EXPECT_EQ(static_cast<uint8_t*>(a)[60'599], 0);  // zero-filled
  EXPECT_EQ(heap.FreeBytes(), 39'400u);
  // One byte more than the 39,400 left; the refusal must not change the budget.
  EXPECT_FALSE(heap.Allocate(39'401, &big));
  EXPECT_EQ(big, nullptr);
  EXPECT_EQ(heap.FreeBytes(), 39'400u);
  ASSERT_TRUE(heap.Allocate(39'400, &b));
  EXPECT_EQ(heap.FreeBytes(), 0u);
  EXPECT_TRUE(heap.Release(a));
  // The second release is refused and credits nothing, so the free count rises by 60,600 once.
  EXPECT_FALSE(heap.Release(a));  // not ours any more
  EXPECT_EQ(heap.FreeBytes(), 60'600u);
  EXPECT_TRUE(heap.Release(b));
  EXPECT_EQ(heap.FreeBytes(), 100'000u);
}

TEST(MachineHeapTest, DefaultBudgetHoldsTheLargestStores) {
  Machine m(ConfigAt(0));
  // Start-up takes the work images, then sizes six stores of 60 subpages
  // with 20 480 bytes kept free and 6144 bytes counted per subpage.
  void* work = nullptr;
  ASSERT_TRUE(m.heap().Allocate(4040, &work));
  // 430,080 - 4040 - 20,480 - 368,640 leaves 36,920 bytes. The cast to a signed type lets a
  // shortfall show as a negative number instead of wrapping to a huge one.
  EXPECT_GE(static_cast<int64_t>(m.heap().FreeBytes()) - 20480 - 60 * 6144, 0);
}

TEST(MachinePrinterTest, PortStrobeAndDevicePrintToTheSpool) {
  fs::path home = fs::path(::testing::TempDir()) / "printer_home";
  fs::remove_all(home);
  fs::create_directories(home);
  MachineConfig c = ConfigAt(0);
  c.home = home;
  {
    // The inner scope destroys the machine, and with it the printer, before the spool file is
    // read.
    Machine m(c);
    EXPECT_EQ(m.Peek(0x40, 0x08) | m.Peek(0x40, 0x09) << 8, 0x378);
    EXPECT_EQ(m.PeekWord(0x40, 0x0A), 0x278);
    // Through the ports: latch, strobe.
    m.Out(0x378, 'P');
    // Raises and then drops bit 0, the strobe, which must print the latched byte exactly once.
    m.Out(0x37A, 0x0D);
    m.Out(0x37A, 0x0C);
    DosHandle h;
    ASSERT_EQ(m.dos().Open("LPT1", DosOpenMode::kWrite, &h), kDosOk);
    ASSERT_EQ(m.dos().Write(h, "rint\f", 5), kDosOk);
    // One byte through the ports and five through DOS; both ways feed the same printer, so the
    // spool holds them in order.
    EXPECT_EQ(m.printer().bytes_printed(), 6u);
  }
  std::ifstream in(home / "lpt1.prn", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "Print\f");
  fs::remove_all(home);
}

TEST(MachinePrinterTest, PrintCommandGetsTheJob) {
  fs::path out = fs::path(::testing::TempDir()) / "print_command.out";
  fs::remove(out);
  MachineConfig c = ConfigAt(0);
  // The quotes keep the shell from splitting the path should the temporary folder have spaces in
  // its name.
  c.printer = "|cat > '" + out.string() + "'";
  {
    Machine m(c);
    DosHandle h;
    ASSERT_EQ(m.dos().Open("PRN", DosOpenMode::kWrite, &h), kDosOk);
    ASSERT_EQ(m.dos().Write(h, "job", 3), kDosOk);
    ASSERT_EQ(m.dos().Close(h), kDosOk);  // closing the device ends the job
  }
  std::ifstream in(out);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "job");
  fs::remove(out);
}

// Notes the machine time of each call and costs none itself, so the gaps between entries are the
// true service intervals.
class CountingHost : public Host {
 public:
  void Service(Machine& m) override { times.push_back(m.NowMicros()); }
  void Restore() override { ++restored; }
  std::vector<uint64_t> times;
  int restored = 0;
};

TEST(MachineHostTest, ServiceRunsEveryIntervalFromInsideOperations) {
  Machine m(ConfigAt(0));
  CountingHost host;
  m.SetHost(&host);
  // The host is due at once, so calls come at 1, 20,001, 40,001, 60,001 and 80,001 us, five in
  // all.
  for (int i = 0; i < 100'000; ++i) m.In(0x3DA);  // 100 ms of port accesses
  ASSERT_GE(host.times.size(), 5u);
  for (size_t i = 1; i < host.times.size(); ++i) {
    EXPECT_GE(host.times[i] - host.times[i - 1], 20'000u);
    EXPECT_LE(host.times[i] - host.times[i - 1], 20'001u);
  }
  host.times.clear();
  m.Delay(1000);  // a long delay is served along the way
  // One second at 20 ms per call is 50 calls; one either way allows for where the interval stood
  // when the delay began.
  EXPECT_GE(host.times.size(), 49u);
  EXPECT_LE(host.times.size(), 51u);
}

TEST(MachineHostTest, TerminateRestoresTheHostAndThrows) {
  Machine m(ConfigAt(0));
  CountingHost host;
  m.SetHost(&host);
  try {
    m.Terminate(7);
    FAIL();
  } catch (const Terminated& t) {
    EXPECT_EQ(t.code, 7);
  }
  EXPECT_EQ(host.restored, 1);
}

TEST(MachineWallTimeTest, IdlePollingSleepsAndDelaysTakeTheirTime) {
  MachineConfig c = ConfigAt(0);
  c.time_mode = TimeMode::kWall;
  Machine m(c);
  auto start = std::chrono::steady_clock::now();
  // std::clock counts processor time while steady_clock counts real time; the gap between the two
  // shows that the loop slept.
  std::clock_t cpu0 = std::clock();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200))
    m.KeyAvailable();
  double cpu_seconds = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_LT(cpu_seconds, 0.1);  // an idle loop mostly sleeps

  uint64_t t0 = m.NowMicros();
  m.Delay(50);
  EXPECT_GE(m.NowMicros() - t0, 50'000u);
  // Port accesses are paced to about 1 us each, within a slack of 30 ms.
  t0 = m.NowMicros();
  for (int i = 0; i < 200'000; ++i) m.In(0x3DA);
  // 200 ms of accesses less the 30 ms slack is 170 ms; the last 1 ms allows for pacing being
  // checked only once per millisecond of cost.
  EXPECT_GE(m.NowMicros() - t0, 169'000u);
}

TEST(MachineWallTimeTest, AnUnpacedStartTakesItsPausesInMachineTimeOnly) {
  MachineConfig c = ConfigAt(0);
  c.time_mode = TimeMode::kWall;
  c.unpaced_start = true;
  Machine m(c);
  CountingHost host;
  m.SetHost(&host);
  const auto start = std::chrono::steady_clock::now();
  m.Delay(1000);
  for (int i = 0; i < 500; ++i) m.KeyAvailable();  // half a second of waiting
  // One second of delay plus 500 empty polls of 1 ms; this stays below the 3 s lead at which the
  // machine would return to the wall by itself.
  EXPECT_EQ(m.NowMicros(), 1'500'000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_GE(host.times.size(), 74u);  // the host is served along the way
  // 1.5 s after midnight is 27.3 ticks.
  EXPECT_EQ(m.BiosTickCount(), 27u);  // and the clock of day went with it

  m.StartupDone();
  const uint64_t t0 = m.NowMicros();
  // Machine time must not jump back when the clock starts to follow the wall again.
  EXPECT_GE(t0, 1'500'000u);
  const auto paced = std::chrono::steady_clock::now();
  m.Delay(50);
  EXPECT_GE(std::chrono::steady_clock::now() - paced, std::chrono::milliseconds(50));
  EXPECT_GE(m.NowMicros() - t0, 50'000u);
}

TEST(MachineWallTimeTest, AnUnpacedStartThatNeverEndsFollowsTheWallAfterAFewSeconds) {
  MachineConfig c = ConfigAt(0);
  c.time_mode = TimeMode::kWall;
  c.unpaced_start = true;
  Machine m(c);
  // A question waiting for the user: the start-up does not end by itself.
  while (m.clock().running_ahead() && m.NowMicros() < 10'000'000) m.KeyAvailable();
  EXPECT_FALSE(m.clock().running_ahead());
  EXPECT_GE(m.NowMicros(), 3'000'000u);
  // The lead is measured against the wall, so the switch comes at 3 s plus the little real time
  // the polls took; 100 ms leaves room for that.
  EXPECT_LT(m.NowMicros(), 3'100'000u);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST(MachinePrinterTest, AFailingPrintCommandWritesToItsLogAndFailsTheJob) {
  fs::path home = fs::path(::testing::TempDir()) / "print_command_log";
  fs::remove_all(home);
  fs::create_directories(home);
  struct Case {
    const char* command;
    bool ok;
    const char* logged;
  } cases[] = {
      {"|cat >/dev/null; echo printed", true, "printed\n"},
      {"|cat >/dev/null; echo 'lpr: no such printer' >&2; exit 3", false, "lpr: no such printer\n"},
      // Gone before the job comes: the write fails, the program lives on.
      {"|exec 0<&-; exit 0", false, ""},
      {"|no-such-print-command-here", false, "not found"},
  };
  for (const Case& c : cases) {
    // Each case must find its text in a log of its own, not in one left by the case before.
    fs::remove(home / "lpt1.log");
    MachineConfig config = ConfigAt(0);
    config.home = home;
    config.printer = c.command;
    Machine m(config);
    std::string job(100000, 'x');  // more than a pipe holds
    m.printer().Write(job.data(), job.size());
    // Flush reports how the command ended: exit status 3 fails the job even though the command
    // read all of it.
    EXPECT_EQ(m.printer().Flush(), c.ok) << c.command;
    // The machine is still alive here, so the command must have finished its log by the time Flush
    // returns.
    std::ifstream in(home / "lpt1.log");
    std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.command << ": " << log;
  }
  fs::remove_all(home);
}

}  // namespace
}  // namespace pc
