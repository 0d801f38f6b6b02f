#pragma once
#include "devices/CardHost.h"
#include "sales/PendingCard.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>

// A card host that records everything and keeps its customers in a map.
class FakeHost : public CardHost
{
public:
    QList<QByteArray> sent;
    QStringList shown, logged, made, problems;
    QMap<QString, CardCustomer> customers;
    QList<std::function<void()>> timers;
    QList<int> delays;
    int bumps = 0;

    void send(const QByteArray &b) override { sent << b; }
    void show(const QString &t) override { shown << t; }
    void log(const QString &l) override { logged << l; }
    void problem(const QString &p) override { problems << p; }
    std::optional<CardCustomer> customer(const QString &gono) override
    {
        if (!customers.contains(gono))
            return std::nullopt;
        return customers.value(gono);
    }
    std::optional<int> bumpIssueCount(const QString &gono) override
    {
        if (!customers.contains(gono))
            return std::nullopt;
        ++bumps;
        return ++customers[gono].issueCnt;
    }
    void makeCurrent(const QString &gono) override { made << gono; }
    void later(int ms, std::function<void()> fn) override
    {
        delays << ms;
        timers << std::move(fn);
    }
    void runTimers()
    {
        const auto t = timers;
        timers.clear();
        for (const auto &f : t)
            f();
    }
    QByteArray take()
    {
        QByteArray all;
        for (const QByteArray &b : sent)
            all += b;
        sent.clear();
        return all;
    }
};

inline CardUpdate saleUpdate(const QString &gono, double amount = 12000, double points = 600,
                             const QString &kind = QStringLiteral(" 판매"))
{
    CardUpdate u;
    u.kind = kind;
    u.amount = amount;
    u.points = points;
    u.gono = gono;
    u.date = QStringLiteral("2026-12-16");
    return u;
}
