#include "importers/ImporterTable.h"

#include "importers/Importers.h"

namespace utimport {

namespace {

// The limits in the system's order: a field's first row counts.
constexpr FieldLimit kSubscriberLimits[] = {
    {"ACCOUNTGROUPNAME", 50}, {"FIO", 100},  {"ADDRESS", 100},   {"NUMBERA", 32},         {"GNAME", 100},
    {"STREET", 100},          {"HOUSE", 10}, {"APPARTMENT", 10}, {"ADDITIONALINFO", 100},
};
constexpr FieldLimit kOrganisationLimits[] = {
    {"ACCOUNTGROUPNAME", 50}, {"PERSONALACCOUNT", 32}, {"ORGFIO", 100}, {"ORGADDRESS", 100}, {"PWD", 100},
    {"ADDITIONALINFO", 100},
};
constexpr FieldLimit kLocalityLimits[] = {
    {"GEOGRAPHYNAME", 100}, {"INFSERVICE", 72}, {"VRM", 72}, {"TECHSERVICE", 72}, {"CHIEFSERVICE", 72},
};
constexpr FieldLimit kBlockedNumberLimits[] = {{"NUMBERA", 32}};
constexpr FieldLimit kTariffLimits[] = {{"GEOGRAPHYNAME", 100}, {"FULLCODE", 32}};

constexpr ImporterEntry kImporters[] = {
    {1, "subscribers", ImportSubscriber, BracketReads::kNone, kSubscriberLimits},
    {2, "organisation accounts", ImportOrganisation, BracketReads::kNone, kOrganisationLimits},
    {3, "localities", ImportLocality, BracketReads::kNone, kLocalityLimits},
    {4, "blocked numbers", ImportBlockedNumber, BracketReads::kNone, kBlockedNumberLimits},
    {5, "zones and tariffs", ImportTariff, BracketReads::kTermAndCurrency, kTariffLimits},
    {6, "account activation", ImportActivation, BracketReads::kEmitterAgain, {}},
};

}  // namespace

std::span<const ImporterEntry> Importers() { return kImporters; }

const ImporterEntry* FindImporter(std::int32_t number) {
  for (const ImporterEntry& entry : kImporters)
    if (entry.number == number) return &entry;
  return nullptr;
}

}  // namespace utimport
