// The progress of a pass over records or photos: a progress window whose text and value
// move on at most every tenth of a second (and always for the first and the last step).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "ui/prompter.h"

namespace tb::pictures {

class Steps {
  public:
    Steps(const QString& title, int total)
        : bar(ui::prompter().progress(title, total)), total(total) {}
    void at(int done, const QString& text) {
        if (!bar) return;
        if (clock.isValid() && done < total && clock.elapsed() < 100) return;
        bar->setText(text);
        bar->setValue(done);
        clock.start();
    }

  private:
    std::unique_ptr<ui::Progress> bar;
    int total;
    QElapsedTimer clock;
};

}  // namespace tb::pictures
