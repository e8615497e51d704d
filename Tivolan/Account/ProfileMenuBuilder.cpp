/*
 * Builds the profile menu as three fixed cards from three flags, holding no state. Each item
 * carries either a navigation target or an action, and its title stays a localization key.
 */
#include "Account/ProfileMenuBuilder.h"

namespace ProfileMenuBuilder {

std::vector<ProfileMenuSection> sections(bool isLoggedIn, bool hasPassword, bool signsInByEmail) {
  using A = ProfileMenuAction;
  ProfileMenuSection account{
      {{QStringLiteral("img_profile_bind"), QStringLiteral("profile.phoneBind"), std::nullopt, A::phoneBind}}};
  if (isLoggedIn && signsInByEmail) {
    // Added between phone binding and language, so the menu has eight items with it and seven
    // without. Only the title depends on hasPassword; the target is the same.
    account.items.push_back(
        {QStringLiteral("icon_lock"),
         hasPassword ? QStringLiteral("profile.changePassword") : QStringLiteral("profile.setPassword"),
         SettingsNav::setPassword, A::none});
  }
  account.items.push_back(
      {QStringLiteral("icon_language"), QStringLiteral("profile.language"), SettingsNav::language, A::none});
  ProfileMenuSection help{
      {{QStringLiteral("icon_faq"), QStringLiteral("profile.faq"), SettingsNav::faq, A::none},
       {QStringLiteral("icon_feedback"), QStringLiteral("profile.feedback"), std::nullopt, A::feedback},
       {QStringLiteral("icon_share"), QStringLiteral("profile.share"), std::nullopt, A::share}}};
  ProfileMenuSection about{
      {{QStringLiteral("icon_website"), QStringLiteral("profile.website"), std::nullopt, A::website},
       {QStringLiteral("icon_about"), QStringLiteral("profile.about"), SettingsNav::about, A::none}}};
  return {account, help, about};
}

// An empty optional differs from both strings, so a missing setting counts as e-mail. The
// comparison is case-sensitive.
bool signsInByEmail(const std::optional<QString>& storedLoginMethod) {
  return storedLoginMethod != QStringLiteral("google") && storedLoginMethod != QStringLiteral("apple");
}

}  // namespace ProfileMenuBuilder
