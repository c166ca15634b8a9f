/*
 * Gives each UI test a fresh MacAppState on fake services and a MainWorkspaceView bound to it,
 * shown at 880 × 580. Preferences are cleared before the state is built, so it starts from
 * defaults. The settings callback only counts calls in settingsOpened. The members are destroyed
 * in reverse order of declaration, so the view goes before the state it refers to, and the state
 * before the fakes.
 */
#pragma once

#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Views/MainWorkspaceView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <memory>

namespace TamsioTest {

// A main workspace on its own state, shown offscreen at the window's default size.
class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clearedPreferences();
        state = std::make_unique<TamsioMac::MacAppState>(fakes.services());
        view = std::make_unique<TamsioMac::MainWorkspaceView>(*state, [this] { ++settingsOpened; });
        view->resize(880, 580);
        view->show();
        QApplication::processEvents();
    }

    template <typename T = QAbstractButton>
    T* find(const QString& name) const {
        return view->findChild<T*>(name);
    }

    FakeServices fakes;
    std::unique_ptr<TamsioMac::MacAppState> state;
    std::unique_ptr<TamsioMac::MainWorkspaceView> view;
    int settingsOpened = 0;
};

} // namespace TamsioTest
