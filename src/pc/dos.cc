#include "pc/dos.h"

#include "pc/printer.h"

namespace pc {

struct Dos::OpenFile {};
struct Dos::Resolved {};

bool DosWildcardMatch(const std::string& pattern, const std::string& name) { return false; }

Dos::Dos(std::filesystem::path home, std::vector<std::filesystem::path> resource_dirs,
         Printer* printer)
    : home_(std::move(home)), resource_dirs_(std::move(resource_dirs)), printer_(printer) {}
Dos::~Dos() = default;

uint16_t Dos::Open(const std::string&, DosOpenMode, DosHandle*) { return kDosInvalidFunction; }
uint16_t Dos::Create(const std::string&, DosHandle*) { return kDosInvalidFunction; }
uint16_t Dos::Append(const std::string&, DosHandle*) { return kDosInvalidFunction; }
uint16_t Dos::CreateReplacement(const std::string&, DosHandle*) { return kDosInvalidFunction; }
uint16_t Dos::Discard(DosHandle) { return kDosInvalidHandle; }
uint16_t Dos::Read(DosHandle, void*, uint32_t, uint32_t*) { return kDosInvalidHandle; }
uint16_t Dos::Write(DosHandle, const void*, uint32_t, uint32_t*) { return kDosInvalidHandle; }
uint16_t Dos::Seek(DosHandle, int32_t, DosSeek, uint32_t*) { return kDosInvalidHandle; }
uint16_t Dos::Size(DosHandle, uint32_t*) { return kDosInvalidHandle; }
uint16_t Dos::Close(DosHandle) { return kDosInvalidHandle; }
bool Dos::IsOpen(DosHandle) const { return false; }
uint16_t Dos::ReadLine(DosHandle, std::string*, bool*) { return kDosInvalidHandle; }
uint16_t Dos::WriteLine(DosHandle, const std::string&) { return kDosInvalidHandle; }
uint16_t Dos::Delete(const std::string&) { return kDosInvalidFunction; }
uint16_t Dos::Rename(const std::string&, const std::string&) { return kDosInvalidFunction; }
uint16_t Dos::MakeDirectory(const std::string&) { return kDosInvalidFunction; }
uint16_t Dos::RemoveDirectory(const std::string&) { return kDosInvalidFunction; }
uint16_t Dos::ChangeDirectory(const std::string&) { return kDosInvalidFunction; }
std::string Dos::CurrentDirectory() const { return "C:\\"; }
uint16_t Dos::FindFirst(const std::string&, uint8_t, DosSearch*) { return kDosInvalidFunction; }
uint16_t Dos::FindNext(DosSearch*) { return kDosNoMoreFiles; }
uint16_t Dos::GetAttributes(const std::string&, uint8_t*) { return kDosInvalidFunction; }
uint16_t Dos::GetDeviceInfo(DosHandle, uint16_t*) { return kDosInvalidHandle; }
uint16_t Dos::SetDeviceInfo(DosHandle, uint16_t) { return kDosInvalidHandle; }
uint16_t Dos::HostPath(const std::string&, std::filesystem::path*) const {
  return kDosInvalidFunction;
}
int Dos::open_handles() const { return 0; }

}  // namespace pc
