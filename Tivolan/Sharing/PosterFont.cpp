#include "Sharing/PosterFont.h"

#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QResource>

namespace {
Q_LOGGING_CATEGORY(lcPosterFont, "tivolan.sharing.font")

struct FontFile {
  const char* name;
  PosterFont::Weight weight;
  QFont::Weight fallback;
};
constexpr FontFile kFiles[] = {
    {"Roboto-ExtraBold", PosterFont::Weight::extraBold, QFont::ExtraBold},
    {"Roboto-Black", PosterFont::Weight::black, QFont::Black},
};

bool g_succeeded = false;
QHash<int, QString> g_families;  // weight -> family of the registered face

}  // namespace

namespace PosterFont {

void registerFonts() {
  if (g_succeeded) return;
  bool any = false;
  for (const auto& file : kFiles) {
    const QString path = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(file.name));
    const QResource resource(path);
    if (!resource.isValid()) {
      qCWarning(lcPosterFont).noquote()
          << QStringLiteral("[PosterFont] 字体文件缺失: %1.ttf").arg(QLatin1String(file.name));
      continue;
    }
    // The font database keeps what it is given for the life of the app: handed the file by name it
    // would read a copy of the whole face into the heap; an uncompressed resource is already in
    // the binary's read-only data, so it is lent instead.
    const int id = QFontDatabase::addApplicationFontFromData(
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData());
    if (id < 0) {
      qCWarning(lcPosterFont).noquote()
          << QStringLiteral("[PosterFont] 注册失败 %1: the font file could not be read").arg(QLatin1String(file.name));
      continue;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) g_families.insert(static_cast<int>(file.weight), families.first());
    any = true;
  }
  if (any) g_succeeded = true;
}

bool registrationSucceeded() { return g_succeeded; }

QFont number(int pixelSize, Weight weight) {
  QFont font;
  const auto& file = kFiles[weight == Weight::extraBold ? 0 : 1];
  if (const auto it = g_families.constFind(static_cast<int>(weight)); it != g_families.cend()) {
    font.setFamily(*it);
    font.setStyleName(weight == Weight::extraBold ? QStringLiteral("ExtraBold") : QStringLiteral("Black"));
  }
  font.setWeight(file.fallback);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace PosterFont
