// The table layer as the phases use it: dBASE III tables in work areas 1 to 9,
// a row pointer per table, field access by name, structure tables, copies,
// packing, indexes, SDF text and memo fields.
//
// All operations work on the table of the current work area, each handed to
// that area's TableHandle (table_handle.h), which code that holds its tables
// uses directly. Failures go to raise_failure (table/failure.h); none is
// returned to the caller.
//
// src/table is the bottom of the program: it includes nothing of the other
// folders, and every file it touches goes through its file system
// (file_io.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {

// --- Work areas and rows -------------------------------------------------

void select_area(int area);  // 1 to 9
int current_area();
// Closes the area's table, then opens the named one for exclusive use (when
// the exclusive setting is on) at its first row. ".dbf" added when no extension.
// "Open error" (retry) when missing or held; "Corruption detected" when damaged.
void open_table(std::string_view name);
// Writes back the pending row; after appends rewrites the header (today's
// date, row count) and the end byte. A table changed only in place keeps its header.
void close_table();
void close_all_tables();  // then area 1 is current
// For the run control after a stop or a failure: writes back and closes every
// table, reporting nothing and never throwing, and keeps what reached the disk
// a valid table. False when something could not be written. Not for use
// inside a signal handler (call it once the handler's flag has been seen).
bool close_all_tables_quietly() noexcept;
bool area_in_use();       // the current area holds a table
void set_exclusive(bool on);

// Row movement writes back a pending change first. The end position is row
// count + 1, where fields read blank and writes do nothing.
void append_row();
void go_top();
void go_bottom();
void go_to_row(std::int64_t row);
void skip_rows(std::int64_t count = 1);
bool at_end();
bool found();
std::int64_t row_number();
std::int64_t row_count();
void mark_deleted();
bool is_deleted();  // the current row's deletion mark
// The current row's stored bytes, its deletion mark first (blanks at the end
// position); and the change of all of them at once to such bytes of a row of
// the same table (nothing at the end position). For rows that differ in a
// few fields: one prepared row copied, then those fields written.
std::string stored_row();
void put_stored_row(std::string_view bytes);
// stored_row without a copy: valid until the row pointer moves or the row changes.
std::string_view stored_row_view();
// Appends rows laid out as the current table stores them (whole rows, their
// deletion marks first; see row_layout.h), written from `rows` itself without
// a copy: `rows` is left a buffer of unspecified size and contents, to be
// cleared and filled again. The pointer goes to the end position.
void append_stored_rows(std::string& rows);

int field_count();
Text field_name(int position);

// Resolves a field name (leading white space skipped, case folded, trailing
// blanks removed). A missing field raises "Variable does not exist".
FieldRef field_ref(std::string_view name);
// As field_ref, but a missing field gives position 0 and raises nothing.
FieldRef find_field(std::string_view name);

Value read_field(std::string_view name);
Value read_field(FieldRef field);
// A C field's full-width text, a memo's text; an N field's stored text.
Text read_text(std::string_view name);
Text read_text(FieldRef field);
// The current row's stored bytes of a field (for a memo, its block number),
// without a copy: valid until the row pointer moves or the row changes. For
// loops that only look at most fields.
std::string_view read_stored(FieldRef field);
// An N field's number (blank reads as 0); a text field raises "Data type error".
Number read_number(std::string_view name);
Number read_number(FieldRef field);

void write_field(std::string_view name, const Value& value);
void write_field(FieldRef field, const Value& value);
void write_field(std::string_view name, std::string_view text);
void write_field(FieldRef field, std::string_view text);
void write_field(std::string_view name, const Number& number);
void write_field(FieldRef field, const Number& number);
// Texts given as std::string or literals (without these such calls would be ambiguous).
void write_field(std::string_view name, const std::string& text);
void write_field(FieldRef field, const std::string& text);
void write_field(std::string_view name, const char* text);
void write_field(FieldRef field, const char* text);

// Memo texts laid out beforehand (MemoBlocks, table/memo.h) stored in the
// current table's memo file at once: returns the block their block 0 went
// to, nullopt when the table has no memo file. `blocks` is left empty.
std::optional<std::uint32_t> store_memo_blocks(MemoBlocks& blocks);
// Points a memo field of the current row at a text stored so; nullopt blanks it.
void write_memo_block(FieldRef field, std::optional<std::uint32_t> block);

// --- Structure tables, creation, copies ----------------------------------

void create_structure_table(std::string_view name);
void create_table_from(std::string_view name, std::string_view structure_name);
void copy_structure_extended(std::string_view name);
void copy_structure(std::string_view name);

// Copies every row of the current table into a new table `name` of the same
// layout. With an action, calls it after each row's copy with that row of
// the current table as the current row: one read of the rows for both.
void copy_rows(std::string_view name, const RowAction& after_each_row = RowAction());
// As copy_rows, with each copied row's bytes (laid out as RowLayout says)
// handed to `change` before they are stored: a copy with some fields
// rewritten in one pass.
void copy_rows_changing(std::string_view name, const RowChange& change, const RowAction& after_each_row = RowAction());
void for_each_row(const RowAction& action);
void for_each_row(const RowAction& action, const RowCondition& condition);
void locate_row(const RowCondition& condition);
void pack_table();
// Marks every row deleted and packs: the table is left empty.
void empty_table();
// pack_table and empty_table raise "Exclusive required" on a table opened
// with the exclusive setting off.

// --- Indexes ---------------------------------------------------------------

// key_expression: a character field name, or "upper(<name>)". ".ntx" added
// to a file name without extension. The new index is the only open one and
// controls the order; the pointer goes to its first entry.
void create_index(std::string_view file_name, std::string_view key_expression);
void set_unique(bool on);  // applies to indexes created from now on
void clear_indexes();      // back to physical order; the pointer stays
// The current table's row numbers in the order go_top and skip_rows walk
// them (its controlling index's, else physical), without reading the rows.
std::vector<std::int64_t> rows_in_order();
// Opens an index file built over the table's current rows; it controls the
// order (and the pointer goes to its first entry) only when none does yet.
void open_index(std::string_view file_name);
// Goes to the first row in key order whose key begins with the search text;
// the end position and false when none does. "Workarea not indexed" without
// a controlling index.
bool seek_key(std::string_view search_text);

// --- SDF text --------------------------------------------------------------

// An empty field list exports all fields.
void export_sdf(std::string_view file_name, const std::vector<std::string>& field_names = {});
void import_sdf(std::string_view file_name);

// --- Tests and tools -------------------------------------------------------

// Closes everything quietly (as close_all_tables_quietly) and restores the
// start-of-run settings (area 1, exclusive on, unique off). For tests and
// for the end of a run.
void reset_table_layer();

}  // namespace wosnet
