// The passes of the import, in the order run_import calls them. Each pass
// reads and writes tables only and ends with every table closed.
#pragma once

namespace wosnet {

// Creates data.dbf, au.dbf, af.dbf, em.dbf, cs.dbf, cr.dbf, core.dbf and csau.dbf empty.
void create_import_tables();
// data.txt into data2.txt (100-byte blocks, cut marker "|||").
void rewrite_input();
// data2.txt into data.dbf, tag split into FIELDN and DATA.
void load_tagged_lines();
// One core.dbf row per document from the single-line tags.
void document_pass();
// The joined text fields of core.dbf and the rows of au.dbf, af.dbf, em.dbf.
void text_field_pass();
// cs.dbf with countries, and the address-author links in csau.dbf.
void address_pass();
// cr.dbf.
void cited_reference_pass();
// de.dbf, id.dbf and wc.dbf.
void keyword_and_category_tables();
// The own reference key (CR) of every core.dbf row.
void own_reference_keys();
// Removes the import's index files and writes temp.txt and abstract.txt.
void index_removal_and_abstracts();

}  // namespace wosnet
