/*
 * Passes plain text to and from the application's one QClipboard, which Qt itself owns.
 */
#include "App/Shell/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void Clipboard::setText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

QString Clipboard::text() { return QGuiApplication::clipboard()->text(); }
