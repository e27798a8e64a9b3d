#pragma once

class QCoreApplication;

namespace tavrine::ui {

// The toolkit's own texts (the standard buttons, the file dialogs, the page view's) in Chinese,
// as the rest of the program speaks. Answers whether the toolkit's base texts were found; without
// them those texts stay in English and nothing else changes.
bool installToolkitTranslations(QCoreApplication& app);

}  // namespace tavrine::ui
