#pragma once

// Destinations of the profile page's navigation.
enum class SettingsNav { language, faq, about, setPassword, phoneBind };
