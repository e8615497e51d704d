/*
 * Converts the invite summary and its list of codes to and from JSON. Decoding is lenient about
 * the totals and the list itself, but strict about each listed item.
 */
#include "API/InviteOverviewResponse.h"

#include "API/JsonFields.h"

using namespace JsonFields;

json InviteCodeItem::toJson() const {
  json object = {{"code", code}};
  putOptional(object, "ct", ct);
  return object;
}

InviteCodeItem InviteCodeItem::decode(const json& value) {
  const auto& object = requireObject(value, "InviteCodeItem");
  // The code is required, so one item without it fails the whole overview.
  return {requiredString(object, "code"), optionalString(object, "ct")};
}

json InviteOverviewResponse::toJson() const {
  json list = json::array();
  for (const auto& item : codes) list.push_back(item.toJson());
  return {{"invited_count", invitedCount},
          {"total_rebate_cents", totalRebateCents},
          {"wallet_balance_cents", walletBalanceCents},
          {"codes", std::move(list)}};
}

InviteOverviewResponse InviteOverviewResponse::decode(const json& value) {
  const auto& object = requireObject(value, "InviteOverviewResponse");
  InviteOverviewResponse result;
  // A missing count or amount reads as 0, which toJson() then writes out as a real number.
  result.invitedCount = optionalInt(object, "invited_count").value_or(0);
  result.totalRebateCents = optionalInt(object, "total_rebate_cents").value_or(0);
  result.walletBalanceCents = optionalInt(object, "wallet_balance_cents").value_or(0);
  // A missing list leaves codes empty, while a present member of another type is an error.
  if (const json* codes = optionalMember(object, "codes")) {
    if (!codes->is_array()) throw DecodingError("key \"codes\" is not an array");
    for (const auto& item : *codes) result.codes.push_back(InviteCodeItem::decode(item));
  }
  return result;
}
