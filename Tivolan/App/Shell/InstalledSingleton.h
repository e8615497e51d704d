#pragma once

#include <QJSEngine>

// The slot behind a QML singleton that the composition root installs: QML and C++ callers get the
// installed object, or until then a stand-in of the type's own making. One slot per type.
template <class T>
class InstalledSingleton {
 public:
  static void install(T* object) { slot() = object; }
  // From the object's destructor: the slot forgets it only if it still holds it.
  static void uninstall(const T* object) {
    if (slot() == object) slot() = nullptr;
  }
  // `standIn` returns an object that lives as long as the process (a function-local static).
  template <class StandIn>
  static T& instanceOr(StandIn standIn) {
    if (!slot()) slot() = &standIn();
    return *slot();
  }
  // What the QML singleton factory hands over: the engine must not delete it.
  static T* forQml(T& object) {
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    return &object;
  }

 private:
  static T*& slot() {
    static T* installed = nullptr;
    return installed;
  }
};
