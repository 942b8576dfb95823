#pragma once
// File-dialog filters: the "Description (*.ext)|*.ext||" form the program's texts
// use, as a Qt file dialog takes it.

#include <QString>

#include <string>

QString DialogFilter(const std::string& filter);
