// City labels that look like codes or institutions rather than place names,
// or that name no place of their country in the gazetteer: where the
// address rules probably cut the wrong part of an address.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "places/gazetteer.h"
#include "report/report_facts.h"

namespace wosnet {

// The reason a label ("city, country") looks suspicious, or "" when its city
// part looks like a place name: one to three letters, digits (postcodes,
// street numbers), or a word of an institution or a street.
std::string label_concern(std::string_view label);

// Marks each label that names no place of its country in the gazetteer.
void look_up_label_places(std::vector<LabelCount>& labels, const Gazetteer& gazetteer);

// The command that runs this folder again with the same answers and the
// cities from the gazetteer: "wosnet --batch --places --min-occurrence 2".
std::string places_command(const ReportAnswers& answers);

}  // namespace wosnet
