#pragma once

#include <QString>

// Shows files and folders in the desktop's file manager (org.freedesktop.FileManager1 on the
// session bus); where no file manager answers, the folder opens with the desktop's default handler.
namespace FileManager {
// Opens the file's folder with the file selected.
void showItem(const QString &file);
void showFolder(const QString &folder);
}
