/*
 * Checks that AnchorLayout moves or stretches each placed widget by how far its parent has moved
 * from the design size, following the sides it is anchored to. Each test places widgets, resizes
 * the client, then calls apply before reading geometries.
 */
#include <QTest>
#include <QWidget>

#include "app/AnchorLayout.h"

using namespace quelvora;

// The anchor layout on plain widgets: the client designed at 200 x 100, then
// grown and shrunk.
class AnchorLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void widgetsFollowTheSidesTheyAreAnchoredTo() {
        constexpr int L = AnchorLeft, T = AnchorTop, R = AnchorRight, B = AnchorBottom;
        QWidget client;
        AnchorLayout layout(&client, {200, 100});
        const QRect design(10, 20, 50, 30);
        // Grown is 60 wider and 40 taller, shrunk 60 narrower and 30 shorter: R alone shifts x to
        // 10+60=70 or 10-60=-50, L|R widens 50 to 110 or clamps 50-60 to 0, and no anchors acts
        // like L|T.
        const struct {
            int anchors;
            QRect grown;   // client at 260 x 140
            QRect shrunk;  // client at 140 x 70
        } cases[] = {
            {0, {10, 20, 50, 30}, {10, 20, 50, 30}},
            {L | T, {10, 20, 50, 30}, {10, 20, 50, 30}},
            {R, {70, 20, 50, 30}, {-50, 20, 50, 30}},
            {B, {10, 60, 50, 30}, {10, -10, 50, 30}},
            {R | B, {70, 60, 50, 30}, {-50, -10, 50, 30}},
            {L | R, {10, 20, 110, 30}, {10, 20, 0, 30}},  // never a negative width
            {T | B, {10, 20, 50, 70}, {10, 20, 50, 0}},
            {L | T | R | B, {10, 20, 110, 70}, {10, 20, 0, 0}},
        };
        std::vector<QWidget*> widgets;
        for (const auto& c : cases) {
            widgets.push_back(new QWidget(&client));
            layout.place(widgets.back(), design, c.anchors);
            // place gives the widget its design rectangle at once, before any apply.
            QCOMPARE(widgets.back()->geometry(), design);
        }
        client.resize(260, 140);
        layout.apply();
        for (std::size_t i = 0; i < std::size(cases); ++i) QCOMPARE(widgets[i]->geometry(), cases[i].grown);
        client.resize(140, 70);
        layout.apply();
        for (std::size_t i = 0; i < std::size(cases); ++i) QCOMPARE(widgets[i]->geometry(), cases[i].shrunk);
    }

    // A child measures from its parent's design size, and sees the size its
    // parent has just been given.
    void aChildFollowsItsParentsNewSize() {
        QWidget client;
        AnchorLayout layout(&client, {200, 100});
        auto* box = new QWidget(&client);
        // inner and corner are children of box, so they are measured against box's design 180 x
        // 40.
        auto* inner = new QWidget(box);
        auto* corner = new QWidget(box);
        layout.place(box, {10, 10, 180, 40}, AnchorLeft | AnchorTop | AnchorRight);
        layout.place(inner, {5, 5, 170, 20}, AnchorLeft | AnchorTop | AnchorRight);
        layout.place(corner, {150, 25, 20, 10}, AnchorRight | AnchorBottom);
        client.resize(300, 100);
        layout.apply();
        QCOMPARE(box->geometry(), QRect(10, 10, 280, 40));
        // box grew 100 (180 to 280), so inner widens 170 to 270 and corner's x goes 150 to 250;
        // its y stays because box's height did not change.
        QCOMPARE(inner->geometry(), QRect(5, 5, 270, 20));
        QCOMPARE(corner->geometry(), QRect(250, 25, 20, 10));
    }
};

QTEST_MAIN(AnchorLayoutTest)
#include "AnchorLayoutTest.moc"
