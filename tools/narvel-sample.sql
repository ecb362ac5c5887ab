SELECT 'Narvel' AS program, 'SQLite ' || sqlite_version() AS engine, 6 * 7 AS answer
