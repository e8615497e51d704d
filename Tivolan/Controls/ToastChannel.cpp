/*
 * Keeps one current toast; named toasts get their text from a table, then take the same path as
 * free text. Each post starts a timer that clears by id.
 */
#include "Controls/ToastChannel.h"

#include "Platform/Clock.h"

#include <array>

namespace {

#define TIVOLAN_APP_TOAST_SPEC(name, key, type) ToastChannel::Spec{AppToast::name, key, ToastType::type},
// Expanded from the same list as AppToast, so an enumerator's value is its index here.
constexpr std::array kSpecs{TIVOLAN_APP_TOASTS(TIVOLAN_APP_TOAST_SPEC)};
#undef TIVOLAN_APP_TOAST_SPEC

}  // namespace

const ToastChannel::Spec& ToastChannel::spec(AppToast toast) { return kSpecs.at(static_cast<std::size_t>(toast)); }

ToastChannel::ToastChannel(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

ToastChannel::~ToastChannel() = default;

void ToastChannel::show(const QString& text, ToastType type) {
  m_current = ToastMessage::make(text, type);
  emit currentChanged();
  m_clearings.remove_if([](const Clearing& clearing) { return clearing.done; });
  // The callback keeps this reference; a list never moves its elements, so it stays valid.
  auto& entry = m_clearings.emplace_back();
  // Each toast's own timer takes only that toast away: the same text posted again is a new toast,
  // with its full lifetime.
  entry.timer = m_clock.schedule(lifetime, false, [this, id = m_current->id, &entry] {
    entry.done = true;
    // With A posted at 0 s and B at 3 s, A's timer at 5 s finds B's id and leaves it; B goes at 8
    // s.
    if (m_current && m_current->id == id) {
      m_current.reset();
      emit currentChanged();
    }
  });
}

void ToastChannel::show(AppToast toast) {
  const Spec& shown = spec(toast);
  show(qtTrId(shown.textKey), shown.type);
}

void ToastChannel::clear() {
  if (!m_current) return;
  m_current.reset();
  emit currentChanged();
}

QVariant ToastChannel::currentForView() const { return m_current ? QVariant::fromValue(*m_current) : QVariant(); }
