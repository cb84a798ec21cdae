#pragma once

#include <QStringList>

class ResourceBundle;

/// Registers the bundle's Geist fonts for this process only.
class AppFonts {
public:
    /// Once per process: every .ttf of the bundle's "Fonts" folder and of its top level, each
    /// file once. Later calls do nothing, even after failures; failures are silent (the views
    /// then get the system's choice for "Geist").
    static void registerBundledFonts();

    /// The font files registerBundledFonts() takes from `bundle`: "Fonts" first, then the top
    /// level, without duplicates.
    static QStringList bundledFontFiles(const ResourceBundle& bundle);

    /// How many files the one registration handed to the font database (0 before it ran).
    static int registeredFileCount();
};
