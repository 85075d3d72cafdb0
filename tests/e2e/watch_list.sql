-- The watch list the end-to-end user starts the day with: two symbols whose
-- thresholds the demo prices never cross (GLOBX, first in symbol order, is
-- the one the banner shows first).
INSERT INTO tblStockData (StockID, StockName, StockMarket, LQAlrtBottom, LQAlrtTop) VALUES
 ('GLOBX', 'Globex Corporation', 'NASDAQ', 1, 999),
 ('INITECH', 'Initech Systems', 'NASDAQ', 1, 999);
