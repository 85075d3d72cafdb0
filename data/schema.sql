-- The three tables of Data/Brivana.mdb. The program never changes their structure.
CREATE TABLE tblStockData (
    StockID      TEXT,
    StockName    TEXT,
    StockMarket  TEXT,
    LQAlrtBottom REAL,
    LQAlrtTop    REAL
);
CREATE TABLE tblSystemInfo (
    RecFunction TEXT,
    Data1       TEXT,
    Data2       TEXT
);
CREATE TABLE tblStockMarket (
    CNum     INTEGER,
    Country  TEXT,
    Exchange TEXT,
    Suffix   TEXT
);
