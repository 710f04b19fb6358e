#include "sqlite_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>
#include <sys/types.h>

#include "sqlite_format.h"

namespace tessalo::core::sqlite_writer {

namespace format = sqlite_format;

namespace {

// The values this writer puts in the file header; the layout itself is in sqlite_format.h.
constexpr std::uint8_t file_format_version = 1;  // legacy rollback journal
constexpr std::uint32_t change_counter = 1;
constexpr std::uint32_t schema_cookie = 1;
constexpr std::uint32_t schema_format = 4;
constexpr std::uint32_t sqlite_version_number = 3045001;
constexpr std::uint32_t max_page_number = 0xFFFF'FFFE;

using Bytes = std::vector<std::uint8_t>;
using Page = std::array<std::uint8_t, page_size>;

enum class Kind { table, index };

void put_u16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}

void put_u32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void append_u32(Bytes& out, std::uint32_t value) {
  out.resize(out.size() + 4);
  put_u32(out.data() + out.size() - 4, value);
}

std::size_t varint_size(std::uint64_t n) {
  if (n > 0x00FF'FFFF'FFFF'FFFF) return format::varint_max_bytes;
  std::size_t size = 1;
  while (n >>= 7) ++size;
  return size;
}

bool is_nan(const Value& value) {
  const double* real = std::get_if<double>(&value);
  return real != nullptr && std::isnan(*real);
}

// The integer serial type (1 to 6, or 8 and 9 for 0 and 1) of the smallest width that holds n.
std::uint64_t integer_serial(std::int64_t n) {
  if (n == 0) return format::serial_zero;
  if (n == 1) return format::serial_one;
  for (std::uint64_t type = format::serial_int8; type < format::serial_int64; ++type) {
    const int bits = static_cast<int>(format::integer_serial_width[type]) * 8;
    const std::int64_t limit = std::int64_t{1} << (bits - 1);
    if (n >= -limit && n < limit) return type;
  }
  return format::serial_int64;
}

std::uint64_t serial_type(const Value& value) {
  switch (value.index()) {
    case 1: return integer_serial(std::get<std::int64_t>(value));
    case 2: return is_nan(value) ? format::serial_null : format::serial_float64;
    case 3: return format::text_serial(std::get<std::string>(value).size());
    case 4: return format::blob_serial(std::get<Blob>(value).size());
    default: return format::serial_null;
  }
}

void append_big_endian(Bytes& out, std::uint64_t bits, std::size_t width) {
  for (std::size_t i = width; i > 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * (i - 1))));
}

void append_body(Bytes& out, const Value& value, std::uint64_t type) {
  if (type == format::serial_null || type == format::serial_zero || type == format::serial_one) return;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    append_big_endian(out, static_cast<std::uint64_t>(*integer), format::integer_serial_width[type]);
  } else if (const auto* real = std::get_if<double>(&value)) {
    append_big_endian(out, std::bit_cast<std::uint64_t>(*real), 8);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    out.insert(out.end(), text->begin(), text->end());
  } else if (const auto* blob = std::get_if<Blob>(&value)) {
    out.insert(out.end(), blob->begin(), blob->end());
  }
}

// The record of `count` values, the i-th given by value(i); templated so that callers need not
// copy rows into a list first.
template <class ValueAt>
Bytes encode_record(std::size_t count, ValueAt&& value) {
  std::uint64_t small_types[16];
  std::vector<std::uint64_t> large_types;
  std::uint64_t* types = small_types;
  if (count > std::size(small_types)) {
    large_types.resize(count);
    types = large_types.data();
  }
  std::size_t types_size = 0, body_size = 0;
  for (std::size_t i = 0; i < count; ++i) {
    types[i] = serial_type(value(i));
    types_size += varint_size(types[i]);
    body_size += format::serial_body_size(types[i]);
  }
  // The header's length counts its own varint, whose size depends on that length.
  std::size_t header_length = 1 + types_size;
  while (varint_size(header_length) + types_size != header_length) header_length = varint_size(header_length) + types_size;

  Bytes out;
  out.reserve(header_length + body_size);
  put_varint(out, header_length);
  for (std::size_t i = 0; i < count; ++i) put_varint(out, types[i]);
  for (std::size_t i = 0; i < count; ++i) append_body(out, value(i), types[i]);
  return out;
}

int rank(const Value& value) {
  if (value.index() == 0 || is_nan(value)) return 0;
  if (value.index() <= 2) return 1;
  return static_cast<int>(value.index()) - 1;
}

int compare_integer_real(std::int64_t integer, double real) {
  constexpr double two_63 = 9223372036854775808.0;
  if (real < -two_63) return 1;
  if (real >= two_63) return -1;
  const auto truncated = static_cast<std::int64_t>(real);
  if (integer != truncated) return integer < truncated ? -1 : 1;
  const double fraction = real - static_cast<double>(truncated);
  return fraction > 0 ? -1 : fraction < 0 ? 1 : 0;
}

template <class Bytesish>
int compare_bytes(const Bytesish& a, const Bytesish& b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    if (int c = std::memcmp(a.data(), b.data(), common); c != 0) return c < 0 ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Writes pages one after another from page 2 on; page 1 is written last, over its place.
class Pages {
 public:
  explicit Pages(std::FILE* file) : file_(file) {}

  std::uint32_t next() const { return next_; }

  Expected<std::uint32_t, Error> place(const std::uint8_t* page) {
    if (next_ > max_page_number) return Unexpected{Error{"the database is too large"}};
    if (std::fwrite(page, 1, page_size, file_) != page_size) return Unexpected{io_failure("write")};
    return next_++;
  }

  Error io_failure(std::string_view what) const {
    return Error{std::string("could not ") + std::string(what) + " the database file (" +
                 std::strerror(errno ? errno : EIO) + ")"};
  }

 private:
  std::FILE* file_;
  std::uint32_t next_ = 2;
};

// One cell of a level being packed: its bytes, and for a table leaf its row id.
struct Cell {
  Bytes bytes;
  std::int64_t rowid = 0;
};

// A placed subtree: its page and the separator that follows it (the largest row id below it for
// a table, the separating entry's cell for an index). The last child of a level has none.
struct Child {
  std::uint32_t page = 0;
  bool has_separator = false;
  std::int64_t rowid = 0;
  Bytes separator;
};

std::uint8_t leaf_type(Kind kind) { return kind == Kind::table ? format::page_leaf_table : format::page_leaf_index; }
std::uint8_t interior_type(Kind kind) {
  return kind == Kind::table ? format::page_interior_table : format::page_interior_index;
}

// A page with `cells` packed from the end backwards and its b-tree header at `header_offset`.
Page page_of(std::uint8_t type, std::size_t header_offset, std::span<const Bytes* const> cells,
             std::uint32_t right_child) {
  Page page{};
  std::uint8_t* header = page.data() + header_offset;
  std::size_t pointer = header_offset + format::btree_header_size(type);
  std::size_t content = page_size;
  for (const Bytes* cell : cells) {
    content -= cell->size();
    std::copy(cell->begin(), cell->end(), page.begin() + static_cast<std::ptrdiff_t>(content));
    put_u16(page.data() + pointer, static_cast<std::uint32_t>(content));
    pointer += format::cell_pointer_size;
  }
  header[format::btree_offset_type] = type;
  put_u16(header + format::btree_offset_cell_count, static_cast<std::uint32_t>(cells.size()));
  put_u16(header + format::btree_offset_content_start, static_cast<std::uint32_t>(content));
  if (format::is_interior(type)) put_u32(header + format::btree_offset_right_child, right_child);
  return page;
}

// The room for cells (each with its 2-byte pointer) on a page whose header starts at `offset`.
std::size_t room(std::size_t offset, std::size_t header_size) { return page_size - offset - header_size; }

std::size_t packed_size(std::span<const Cell> cells) {
  std::size_t total = 0;
  for (const Cell& cell : cells) total += cell.bytes.size() + format::cell_pointer_size;
  return total;
}

// Runs of consecutive items packed greedily into pages of `capacity` bytes.
struct Run {
  std::size_t begin, end;
};

class TreeBuilder {
 public:
  TreeBuilder(Pages& pages, Kind kind, std::size_t root_offset)
      : pages_(pages), kind_(kind), root_offset_(root_offset) {}

  // Builds the tree over entries in key order (a payload each, and for a table its row id) and
  // returns the root page, unplaced.
  Expected<Page, Error> build(std::vector<Bytes>&& payloads, std::span<const std::int64_t> rowids) {
    std::vector<Cell> cells;
    cells.reserve(payloads.size());
    for (std::size_t i = 0; i < payloads.size(); ++i) {
      auto cell = leaf_cell(payloads[i], kind_ == Kind::table ? rowids[i] : 0);
      if (!cell) return Unexpected{cell.error()};
      cells.push_back(std::move(*cell));
      Bytes().swap(payloads[i]);
    }
    if (packed_size(cells) <= room(root_offset_, format::btree_leaf_header_size)) {
      return page_of(leaf_type(kind_), root_offset_, pointers(cells), 0);
    }
    auto leaves = place_leaves(cells);
    if (!leaves) return Unexpected{leaves.error()};
    return build_levels(std::move(*leaves));
  }

 private:
  // The cell of an entry, with the part of its payload that does not stay on the page written to
  // overflow pages at once.
  Expected<Cell, Error> leaf_cell(const Bytes& payload, std::int64_t rowid) {
    Cell cell;
    cell.rowid = rowid;
    put_varint(cell.bytes, payload.size());
    if (kind_ == Kind::table) put_varint(cell.bytes, static_cast<std::uint64_t>(rowid));
    const std::size_t local = format::local_payload_size(page_size, payload.size(), kind_ == Kind::table);
    cell.bytes.insert(cell.bytes.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(local));
    if (local < payload.size()) {
      auto first = overflow(std::span(payload).subspan(local));
      if (!first) return Unexpected{first.error()};
      append_u32(cell.bytes, *first);
    }
    return cell;
  }

  // Chains the rest of a payload over consecutive pages; returns the first page's number.
  Expected<std::uint32_t, Error> overflow(std::span<const std::uint8_t> rest) {
    constexpr std::size_t chunk = page_size - format::overflow_offset_data;
    const std::uint32_t first = pages_.next();
    for (std::size_t at = 0; at < rest.size(); at += chunk) {
      Page page{};
      const std::size_t size = std::min(chunk, rest.size() - at);
      const bool last = at + size == rest.size();
      put_u32(page.data() + format::overflow_offset_next, last ? 0 : pages_.next() + 1);
      std::copy_n(rest.begin() + static_cast<std::ptrdiff_t>(at), size, page.begin() + format::overflow_offset_data);
      auto placed = place(page);
      if (!placed) return Unexpected{placed.error()};
    }
    return first;
  }

  Expected<std::uint32_t, Error> place(const Page& page) { return pages_.place(page.data()); }

  static std::vector<const Bytes*> pointers(std::span<const Cell> cells) {
    std::vector<const Bytes*> out;
    out.reserve(cells.size());
    for (const Cell& cell : cells) out.push_back(&cell.bytes);
    return out;
  }

  // Leaves filled greedily. In an index the cell after each leaf but the last moves up as the
  // leaf's separator, and a leaf gives its last cell back rather than leave one cell alone (the
  // next leaf would be empty once that cell became a separator).
  Expected<std::vector<Run>, Error> plan_leaves(std::span<const Cell> cells, std::size_t offset) const {
    const std::size_t capacity = room(offset, format::btree_leaf_header_size);
    std::vector<Run> runs;
    std::size_t begin = 0;
    while (begin < cells.size()) {
      std::size_t end = begin, used = 0;
      while (end < cells.size() && used + cells[end].bytes.size() + format::cell_pointer_size <= capacity) {
        used += cells[end++].bytes.size() + format::cell_pointer_size;
      }
      if (end == begin) return Unexpected{Error{"a cell is larger than a page"}};
      if (kind_ == Kind::index && cells.size() - end == 1) {
        if (end - begin == 1) return Unexpected{Error{"index entries too large to pack"}};
        --end;
      }
      runs.push_back({begin, end});
      begin = kind_ == Kind::index && end < cells.size() ? end + 1 : end;
    }
    return runs;
  }

  // Plans a level of pages below the root. The root's page is smaller when the tree starts under
  // the file header (page 1): a level that fits one ordinary page but not the root's must still
  // be split, or its one page would have to be the root.
  template <class Plan>
  Expected<std::vector<Run>, Error> plan_below_root(Plan&& plan) const {
    auto runs = plan(std::size_t{0});
    if (runs && runs->size() == 1 && root_offset_ > 0) {
      auto narrower = plan(root_offset_);
      if (narrower) return narrower;
    }
    return runs;
  }

  Expected<std::vector<Child>, Error> place_leaves(std::span<Cell> cells) {
    auto runs = plan_below_root([&](std::size_t offset) { return plan_leaves(cells, offset); });
    if (!runs) return Unexpected{runs.error()};
    std::vector<Child> children;
    for (const Run& run : *runs) {
      auto page = place(page_of(leaf_type(kind_), 0, pointers(cells.subspan(run.begin, run.end - run.begin)), 0));
      if (!page) return Unexpected{page.error()};
      Child child;
      child.page = *page;
      if (run.end < cells.size()) {
        child.has_separator = true;
        child.rowid = cells[run.end - 1].rowid;
        if (kind_ == Kind::index) child.separator = std::move(cells[run.end].bytes);
      }
      children.push_back(std::move(child));
    }
    return children;
  }

  Bytes interior_cell(const Child& child) const {
    Bytes cell;
    append_u32(cell, child.page);
    if (kind_ == Kind::table) {
      put_varint(cell, static_cast<std::uint64_t>(child.rowid));
    } else {
      cell.insert(cell.end(), child.separator.begin(), child.separator.end());
    }
    return cell;
  }

  // Groups of children, each taking children as cells while they fit and the next child as its
  // right-most pointer. A group gives its last cell back rather than leave one child alone.
  Expected<std::vector<Run>, Error> plan_groups(std::span<const Cell> cells, std::size_t offset) const {
    const std::size_t capacity = room(offset, format::btree_interior_header_size);
    const std::size_t children = cells.size() + 1;
    std::vector<Run> runs;  // cells [begin, end), right-most child `end`
    std::size_t begin = 0;
    while (begin < children) {
      std::size_t end = begin, used = 0;
      while (end < children - 1 && used + cells[end].bytes.size() + format::cell_pointer_size <= capacity) {
        used += cells[end++].bytes.size() + format::cell_pointer_size;
      }
      if (end == begin) return Unexpected{Error{"an index entry is larger than a page"}};
      if (children - (end + 1) == 1 && end - begin >= 2) --end;
      runs.push_back({begin, end});
      begin = end + 1;
    }
    return runs;
  }

  // Interior levels until one page holds them all. A single leaf too large for the root's place
  // under the file header (one schema row of nearly a page) hangs below a root with no cells, as
  // SQLite itself arranges such a root.
  Expected<Page, Error> build_levels(std::vector<Child> children) {
    while (true) {
      std::vector<Cell> cells;
      cells.reserve(children.size());
      for (std::size_t i = 0; i + 1 < children.size(); ++i) cells.push_back({interior_cell(children[i]), 0});
      if (packed_size(cells) <= room(root_offset_, format::btree_interior_header_size)) {
        return page_of(interior_type(kind_), root_offset_, pointers(cells), children.back().page);
      }
      auto runs = plan_below_root([&](std::size_t offset) { return plan_groups(cells, offset); });
      if (!runs) return Unexpected{runs.error()};
      std::vector<Child> parents;
      for (const Run& run : *runs) {
        const Child& right = children[run.end];
        auto page = place(page_of(interior_type(kind_), 0,
                                  pointers(std::span(cells).subspan(run.begin, run.end - run.begin)), right.page));
        if (!page) return Unexpected{page.error()};
        parents.push_back(Child{*page, right.has_separator, right.rowid, right.separator});
      }
      children = std::move(parents);
    }
  }

  Pages& pages_;
  Kind kind_;
  std::size_t root_offset_;
};

Expected<std::uint32_t, Error> place_tree(Pages& pages, Kind kind, std::vector<Bytes>&& payloads,
                                          std::span<const std::int64_t> rowids) {
  auto root = TreeBuilder(pages, kind, 0).build(std::move(payloads), rowids);
  if (!root) return Unexpected{root.error()};
  return pages.place(root->data());
}

struct SchemaRow {
  std::string_view type, name, table;
  std::uint32_t root;
  std::string_view sql;
};

Expected<std::uint32_t, Error> write_table(Pages& pages, const Table& table) {
  std::vector<Bytes> payloads;
  std::vector<std::int64_t> rowids;
  payloads.reserve(table.rows.size());
  rowids.reserve(table.rows.size());
  const Value null;
  for (const Row& row : table.rows) {
    if (!rowids.empty() && row.rowid <= rowids.back()) {
      return Unexpected{Error{table.name + ": rowids out of order at " + std::to_string(row.rowid)}};
    }
    payloads.push_back(encode_record(row.values.size(), [&](std::size_t i) -> const Value& {
      return i == table.rowid_column ? null : row.values[i];
    }));
    rowids.push_back(row.rowid);
  }
  return place_tree(pages, Kind::table, std::move(payloads), rowids);
}

// An index entry is the indexed values followed by the row id; a position naming the row id
// column gives the row id itself, and a position past a short row gives NULL.
Expected<std::uint32_t, Error> write_index(Pages& pages, const Index& index, const std::vector<Table>& tables) {
  auto table = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.name == index.table; });
  if (table == tables.end()) return Unexpected{Error{"index " + index.name + " names no table"}};
  const Value null;
  const std::vector<Row>& rows = table->rows;
  std::vector<Value> rowids(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rowids[i] = rows[i].rowid;
  const std::size_t key_size = index.columns.size() + 1;
  auto key_value = [&](std::size_t row, std::size_t part) -> const Value& {
    if (part == index.columns.size()) return rowids[row];
    const std::size_t column = index.columns[part];
    if (column == table->rowid_column) return rowids[row];
    return column < rows[row].values.size() ? rows[row].values[column] : null;
  };

  // Rows come in row id order, so a stable sort on the indexed values alone leaves equal values
  // in row id order: the order of the full keys, without comparing the row ids.
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t part = 0; part + 1 < key_size; ++part) {
      if (int c = compare_values(key_value(a, part), key_value(b, part)); c != 0) return c < 0;
    }
    return false;
  });
  std::vector<Bytes> payloads;
  payloads.reserve(rows.size());
  for (std::size_t row : order) {
    payloads.push_back(encode_record(key_size, [&](std::size_t part) -> const Value& { return key_value(row, part); }));
  }
  return place_tree(pages, Kind::index, std::move(payloads), {});
}

Expected<std::uint64_t, Error> write_database(std::FILE* file, const std::vector<Table>& tables,
                                              const std::vector<Index>& indexes) {
  Pages pages(file);
  errno = 0;
  const Page zero{};
  if (fseeko(file, 0, SEEK_SET) != 0) return Unexpected{pages.io_failure("seek in")};
  if (std::fwrite(zero.data(), 1, page_size, file) != page_size) return Unexpected{pages.io_failure("write")};

  std::vector<SchemaRow> schema;
  for (const Table& table : tables) {
    auto root = write_table(pages, table);
    if (!root) return Unexpected{root.error()};
    schema.push_back({"table", table.name, table.name, *root, table.sql});
  }
  for (const Index& index : indexes) {
    auto root = write_index(pages, index, tables);
    if (!root) return Unexpected{root.error()};
    schema.push_back({"index", index.name, index.table, *root, index.sql});
  }

  std::vector<Bytes> payloads;
  std::vector<std::int64_t> rowids;
  for (const SchemaRow& row : schema) {
    const Value values[] = {std::string(row.type), std::string(row.name), std::string(row.table),
                            std::int64_t{row.root}, std::string(row.sql)};
    payloads.push_back(record(values));
    rowids.push_back(static_cast<std::int64_t>(rowids.size() + 1));
  }
  auto root = TreeBuilder(pages, Kind::table, format::header_size).build(std::move(payloads), rowids);
  if (!root) return Unexpected{root.error()};

  const std::uint32_t page_count = pages.next() - 1;
  const auto file_header = header(page_count);
  std::copy(file_header.begin(), file_header.end(), root->begin());
  const std::uint64_t length = std::uint64_t{page_count} * page_size;
  if (fseeko(file, 0, SEEK_SET) != 0) return Unexpected{pages.io_failure("seek in")};
  if (std::fwrite(root->data(), 1, page_size, file) != page_size) return Unexpected{pages.io_failure("write")};
  if (fseeko(file, static_cast<off_t>(length), SEEK_SET) != 0) return Unexpected{pages.io_failure("seek in")};
  if (std::fflush(file) != 0) return Unexpected{pages.io_failure("write")};
  return length;
}

}  // namespace

void put_varint(std::vector<std::uint8_t>& out, std::uint64_t n) {
  if (n > 0x00FF'FFFF'FFFF'FFFF) {
    for (int shift = 57; shift >= 8; shift -= 7) {
      out.push_back(static_cast<std::uint8_t>(((n >> shift) & format::varint_payload_bits) | format::varint_continue_bit));
    }
    out.push_back(static_cast<std::uint8_t>(n));
    return;
  }
  int groups = 1;
  while (groups < 8 && (n >> (7 * groups)) != 0) ++groups;
  for (int group = groups - 1; group > 0; --group) {
    out.push_back(static_cast<std::uint8_t>(((n >> (7 * group)) & format::varint_payload_bits) |
                                            format::varint_continue_bit));
  }
  out.push_back(static_cast<std::uint8_t>(n & format::varint_payload_bits));
}

std::vector<std::uint8_t> record(std::span<const Value> values) {
  return encode_record(values.size(), [&](std::size_t i) -> const Value& { return values[i]; });
}

std::array<std::uint8_t, 100> header(std::uint32_t page_count) {
  std::array<std::uint8_t, 100> out{};
  std::copy(format::magic.begin(), format::magic.end(), out.begin() + format::offset_magic);
  put_u16(out.data() + format::offset_page_size, page_size);
  out[format::offset_write_version] = file_format_version;
  out[format::offset_read_version] = file_format_version;
  out[format::offset_reserved_bytes] = 0;
  out[format::offset_max_payload_fraction] = format::max_payload_fraction;
  out[format::offset_min_payload_fraction] = format::min_payload_fraction;
  out[format::offset_leaf_payload_fraction] = format::leaf_payload_fraction;
  put_u32(out.data() + format::offset_change_counter, change_counter);
  put_u32(out.data() + format::offset_page_count, page_count);
  put_u32(out.data() + format::offset_schema_cookie, schema_cookie);
  put_u32(out.data() + format::offset_schema_format, schema_format);
  put_u32(out.data() + format::offset_text_encoding, format::encoding_utf8);
  put_u32(out.data() + format::offset_version_valid_for, change_counter);
  put_u32(out.data() + format::offset_sqlite_version, sqlite_version_number);
  return out;
}

int compare_values(const Value& a, const Value& b) {
  // The common cases first: two integers, two texts.
  if (a.index() == b.index()) {
    if (const auto* int_a = std::get_if<std::int64_t>(&a)) {
      const std::int64_t int_b = *std::get_if<std::int64_t>(&b);
      return *int_a < int_b ? -1 : *int_a > int_b ? 1 : 0;
    }
    if (const auto* text_a = std::get_if<std::string>(&a)) return compare_bytes(*text_a, *std::get_if<std::string>(&b));
  }
  const int rank_a = rank(a), rank_b = rank(b);
  if (rank_a != rank_b) return rank_a < rank_b ? -1 : 1;
  switch (rank_a) {
    case 0: return 0;
    case 1: {
      const auto* int_a = std::get_if<std::int64_t>(&a);
      const auto* int_b = std::get_if<std::int64_t>(&b);
      if (int_a && int_b) return *int_a < *int_b ? -1 : *int_a > *int_b ? 1 : 0;
      if (int_a) return compare_integer_real(*int_a, std::get<double>(b));
      if (int_b) return -compare_integer_real(*int_b, std::get<double>(a));
      const double real_a = std::get<double>(a), real_b = std::get<double>(b);
      return real_a < real_b ? -1 : real_a > real_b ? 1 : 0;
    }
    case 2: return compare_bytes(std::get<std::string>(a), std::get<std::string>(b));
    default: return compare_bytes(std::get<Blob>(a), std::get<Blob>(b));
  }
}

int compare_keys(std::span<const Value> a, std::span<const Value> b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (int c = compare_values(a[i], b[i]); c != 0) return c;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

Expected<std::uint64_t, Error> write(std::FILE* file, const std::vector<Table>& tables,
                                     const std::vector<Index>& indexes) {
  return write_database(file, tables, indexes);
}

}  // namespace tessalo::core::sqlite_writer
