/*
 * Ties a cursor to the name, creator and type it was opened under, holding its own reference to
 * the name for as long as the node lives.
 */
#include "storage/pdb_manager/open_database.h"

#include "module/text_compare.h"

namespace kz {

OpenDatabase::OpenDatabase(std::unique_ptr<pdb::TableCursor> cursor, HostString* name, uint32_t creator, uint32_t type,
                           uint32_t mode)
    : cursor_(std::move(cursor)), name_(name), creator_(creator), type_(type), encoding_(text_encoding_of_mode(mode)) {
  if (name_) name_->AddRef();
}

OpenDatabase::~OpenDatabase() {
  if (name_) name_->Release();
}

// Becomes 0 once take_cursor has emptied the node.
long OpenDatabase::handle() const { return static_cast<long>(reinterpret_cast<INT_PTR>(cursor_.get())); }

bool OpenDatabase::is(HostString* name, uint32_t creator, uint32_t type) const {
  return creator == creator_ && type == type_ && compare_text(name, name_) == 0;
}

}  // namespace kz
