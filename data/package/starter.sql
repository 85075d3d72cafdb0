-- The watch list an installed program starts with, so that a first start
-- shows quotes that move: a broad index and two large stocks. No thresholds
-- (no alert) until the user sets them.
INSERT INTO tblStockData (StockID, StockName, StockMarket, LQAlrtBottom, LQAlrtTop) VALUES
 ('^GSPC', 'S&P 500', 'SNP', NULL, NULL),
 ('AAPL', 'Apple Inc.', 'NasdaqGS', NULL, NULL),
 ('MSFT', 'Microsoft Corporation', 'NasdaqGS', NULL, NULL);
