#include "gui/FontFaces.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace korva {

namespace {

// The families of the system's texts and the installed faces that have their widths.
constexpr std::array<std::pair<const char*, const char*>, 3> kFaces{{
    {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
}};

}  // namespace

QString InstalledFamily(const QString& family) {
  // Looked up once: the installed faces do not change while the program runs.
  static const std::array<bool, kFaces.size()> installed = [] {
    std::array<bool, kFaces.size()> found{};
    const QStringList families = QFontDatabase::families();
    for (size_t i = 0; i < kFaces.size(); ++i) found[i] = families.contains(QLatin1String(kFaces[i].second));
    return found;
  }();
  for (size_t i = 0; i < kFaces.size(); ++i)
    if (installed[i] && family.compare(QLatin1String(kFaces[i].first), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(kFaces[i].second);
  return family;
}

QString EngineFamily(const QString& installed) {
  for (const auto& [named, face] : kFaces)
    if (installed.compare(QLatin1String(face), Qt::CaseInsensitive) == 0) return QString::fromLatin1(named);
  return installed;
}

QFont NamedFont(const QString& family, int pixelSize) {
  QFont f(InstalledFamily(family));
  if (family.compare("Courier New", Qt::CaseInsensitive) == 0) f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(std::max(1, pixelSize));
  // Plain, whatever the window around it uses (the viewer's form is bold).
  f.setWeight(QFont::Normal);
  f.setItalic(false);
  return f;
}

}  // namespace korva
