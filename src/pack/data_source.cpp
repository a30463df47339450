// The optional open pack of the support files.
#include "pack/data_source.h"

#include <new>

#include "pack/pack_archive.h"

namespace orvex::pack {

DataSource::DataSource() noexcept = default;

DataSource::~DataSource() { Close(); }

bool DataSource::Open(const std::u16string& exeDir, const std::u16string& folderName,
                      const std::u16string& password) {
  Close();
  try {
    auto archive = std::make_unique<PackArchive>();
    if (!archive->Open(exeDir + u"\\" + folderName + u".qpk", password)) return false;
    archive_ = std::move(archive);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DataSource::IsPackOpen() const noexcept { return archive_ != nullptr && archive_->IsOpen(); }

bool DataSource::ReadFile(const std::u16string& relativePath, std::vector<std::uint8_t>& out) {
  return archive_ != nullptr && archive_->ReadFile(relativePath, out);
}

void DataSource::Close() noexcept {
  // The archive's destructor closes it under its own lock and wipes its keys.
  archive_.reset();
}

}  // namespace orvex::pack
