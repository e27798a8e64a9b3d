#include "ui/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavrine::ui {

namespace {

// The program is Chinese whatever the desktop's language is, so its toolkit is too.
bool installCatalogue(QCoreApplication& app, const QString& name) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), name, QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace

bool installToolkitTranslations(QCoreApplication& app) {
    const bool base = installCatalogue(app, QStringLiteral("qtbase"));
    installCatalogue(app, QStringLiteral("qtwebengine"));
    return base;
}

}  // namespace tavrine::ui
