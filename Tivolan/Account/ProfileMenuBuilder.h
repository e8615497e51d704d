#pragma once

#include "API/SettingsNav.h"

#include <QString>

#include <optional>
#include <vector>

// What a menu item does when it is not a navigation link.
enum class ProfileMenuAction { feedback, share, website, phoneBind, none };

struct ProfileMenuItem {
  QString icon;      // image name
  QString titleKey;  // localization key; views resolve it so a language switch re-reads it
  std::optional<SettingsNav> nav;
  ProfileMenuAction action = ProfileMenuAction::none;
  bool operator==(const ProfileMenuItem&) const = default;
};

struct ProfileMenuSection {
  std::vector<ProfileMenuItem> items;
  bool operator==(const ProfileMenuSection&) const = default;
};

// The profile page's three menu cards. The password item exists only for a signed-in account that
// signs in by e-mail.
namespace ProfileMenuBuilder {

std::vector<ProfileMenuSection> sections(bool isLoggedIn, bool hasPassword, bool signsInByEmail);
// "auth.loginMethod" holds "google" or "apple" for third-party accounts; anything else is e-mail.
bool signsInByEmail(const std::optional<QString>& storedLoginMethod);

}  // namespace ProfileMenuBuilder
