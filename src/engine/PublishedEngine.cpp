/*
 * Defines the shared notice text, whose data QStringLiteral builds at compile time.
 */
#include "engine/PublishedEngine.h"

const QString PublishedEngine::notAnsweringText = QStringLiteral("The translation engine is not answering.");
