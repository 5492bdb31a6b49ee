// Decoding of the TOP navigation tables (BTT on 1F0, the MPT and the AIT pages
// it links) into the page tables, and the page titles they carry.
//
// The *Image functions work on any page image and the acquisition state
// alone; DecodeBtt, DecodeMpt and DecodeAit are the program's operations on
// work image 0.
#pragma once

#include <array>
#include <cstdint>

#include "program/acquisition/acquisition_state.h"

namespace miralux {

struct Program;

// Hamming 8/4 decoding of TOP bytes: 0..15, or 0xFF when the byte cannot be
// corrected. Stricter than plain single-error correction: a protection bit
// received as 1 where the code word has 0 is not corrected (112 valid
// entries instead of 144).
extern const std::array<uint8_t, 256> HammingTable;

// Image byte offsets of the tables.
constexpr int kTopPageEntriesOffset = 40;  // rows 1..20: pages 100..899
constexpr int kTopPageEntries = 800;
constexpr int kBttLinkOffset = 840;  // rows 21, 22: 10 links of 8 bytes
constexpr int kBttLinks = 10;
constexpr int kAitEntries = 44;  // per AIT page, 20 bytes each from byte 40

// Page value of the decimal page 100 + i (i = 0..799).
uint16_t TopEntryPageValue(int i);

// Kinds and links of a BTT image. Bytes that cannot be corrected keep the
// earlier kind. Does not classify the kinds into the scan lists.
void DecodeBttImage(AcquisitionState& acquisition, const PageImage& image);
// Subpage counts of an MPT image.
void DecodeMptImage(AcquisitionState& acquisition, const PageImage& image);
// Titles of AIT page k (1..5) into TitleEntries[44 (k - 1) + 1 ..], titles
// translated through `text_chars`. A damaged digit keeps the old character.
void DecodeAitImage(AcquisitionState& acquisition, const PageImage& image, int k,
                    const std::array<uint8_t, 256>& text_chars);

// The program's operations on work image 0, which holds the table page just
// read. DecodeBtt also sorts the kinds into the scan lists; DecodeAit also
// rewrites the station's title list file.
void DecodeBtt(Program& p);
void DecodeMpt(Program& p);
void DecodeAit(Program& p, int k);

}  // namespace miralux
