#pragma once

#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>

// The previous and next buttons of a grid's navigator: they move the grid's current row by one.
// Past the last row loaded so far, the model is asked for more rows first.
namespace GridNavigator {

inline void step(QTableView* grid, int delta) {
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
    int target = current + delta;
    if (target >= model->rowCount() && model->canFetchMore({}))
        model->fetchMore({});
    if (model->rowCount() == 0)
        return;
    target = std::clamp(target, 0, model->rowCount() - 1);
    if (target == current)
        return;
    const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
    grid->setCurrentIndex(model->index(target, column));
    grid->scrollTo(grid->currentIndex());
}

} // namespace GridNavigator
