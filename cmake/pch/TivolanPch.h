// Headers that most sources of a target include, parsed once per target into a precompiled header
// (TIVOLAN_PCH, cmake/TivolanDefaults.cmake): the standard library's, and Qt Core's and QCoro's where
// the target uses Qt. Only headers every such target can reach belong here; a source still includes
// what it uses, since a build with ccache compiles it without this header.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#if __has_include(<qcoro/qcorotask.h>)
#include <qcoro/qcorotask.h>
#endif
#endif
