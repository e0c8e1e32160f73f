// The files the import reads and writes: the one place their names are written.
#pragma once

namespace wosnet {

// The download, its rewrite into lines of the table layer's text, and the
// table of those lines.
inline constexpr char kInputFile[] = "data.txt";
inline constexpr char kRewrittenFile[] = "data2.txt";
inline constexpr char kLoadedTable[] = "data.dbf";

// The tables of the documents.
inline constexpr char kCoreTable[] = "core.dbf";
inline constexpr char kAuthorTable[] = "au.dbf";
inline constexpr char kFullNameTable[] = "af.dbf";
inline constexpr char kEmailTable[] = "em.dbf";
inline constexpr char kAddressTable[] = "cs.dbf";
inline constexpr char kReferenceTable[] = "cr.dbf";
inline constexpr char kLinkTable[] = "csau.dbf";
inline constexpr char kKeywordTable[] = "de.dbf";
inline constexpr char kIndexTermTable[] = "id.dbf";
inline constexpr char kCategoryTable[] = "wc.dbf";

// The abstracts: one line per document while the documents are read, then
// the file the user keeps.
inline constexpr char kAbstractLinesFile[] = "temp.txt";
inline constexpr char kAbstractFile[] = "abstract.txt";

// The structure table new tables are made from.
inline constexpr char kStructureTable[] = "temp.dbf";

// Index files: record numbers, full names and short names.
inline constexpr char kRecordNumberIndex[] = "nr.ntx";
inline constexpr char kFullNameIndex[] = "au8.ntx";
inline constexpr char kShortNameIndex[] = "au9.ntx";

}  // namespace wosnet
