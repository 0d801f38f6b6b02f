#pragma once
#include "data/Dm.h"

#include <QTemporaryDir>
#include <memory>

// A fresh program folder in a temporary directory: its own alias
// configuration, Data folder with every table, and the data module Dm.
// The scripted prompt is installed; everything is undone on destruction.
class ScriptedPrompt;

class TestEnv
{
public:
    explicit TestEnv(bool openDm = true);
    ~TestEnv();

    QString programDir() const;
    QString dataDir() const;
    QString aliasFile() const;
    TDm *dm() const { return m_dm.get(); }
    Database &db() { return m_dm->db(); }
    ScriptedPrompt *prompt() const { return m_prompt; }
    void openDm();
    void closeDm();

    // Inserts a customer with the given fields (Gono and gName at least).
    void addCustomer(const QVariantMap &fields);

private:
    QTemporaryDir m_dir;
    QString m_schema; // on the test server, empty on SQLite
    std::unique_ptr<TDm> m_dm;
    ScriptedPrompt *m_prompt = nullptr;
};
