-- Rows the installation ships with: the two settings rows and the markets.
INSERT INTO tblSystemInfo (RecFunction, Data1, Data2) VALUES ('login', '', '');
INSERT INTO tblSystemInfo (RecFunction, Data1, Data2) VALUES ('sound', 'true', '1.WAV');

INSERT INTO tblStockMarket (CNum, Country, Exchange, Suffix) VALUES
 (1,  'United States',  'NYSE', ''),
 (1,  'United States',  'NASDAQ', ''),
 (1,  'United States',  'American Stock Exchange', ''),
 (1,  'United States',  'OTC Bulletin Board', '.OB'),
 (2,  'Canada',         'Toronto Stock Exchange', '.TO'),
 (2,  'Canada',         'TSX Venture Exchange', '.V'),
 (3,  'United Kingdom', 'London Stock Exchange', '.L'),
 (4,  'Germany',        'XETRA', '.DE'),
 (4,  'Germany',        'Frankfurt Stock Exchange', '.F'),
 (4,  'Germany',        'Berlin Stock Exchange', '.BE'),
 (4,  'Germany',        'Munich Stock Exchange', '.MU'),
 (4,  'Germany',        'Stuttgart Stock Exchange', '.SG'),
 (5,  'France',         'Paris Stock Exchange', '.PA'),
 (6,  'Italy',          'Milan Stock Exchange', '.MI'),
 (7,  'Spain',          'Madrid Stock Exchange', '.MC'),
 (8,  'Netherlands',    'Amsterdam Stock Exchange', '.AS'),
 (9,  'Switzerland',    'Swiss Exchange', '.SW'),
 (10, 'Japan',          'Tokyo Stock Exchange', '.T'),
 (11, 'Hong Kong',      'Hong Kong Stock Exchange', '.HK'),
 (12, 'Australia',      'Australian Securities Exchange', '.AX'),
 (13, 'Singapore',      'Singapore Exchange', '.SI'),
 (14, 'India',          'Bombay Stock Exchange', '.BO'),
 (14, 'India',          'National Stock Exchange of India', '.NS'),
 (15, 'Brazil',         'Sao Paulo Stock Exchange', '.SA'),
 (16, 'Mexico',         'Mexican Stock Exchange', '.MX'),
 (17, 'South Korea',    'Korea Exchange', '.KS'),
 (17, 'South Korea',    'KOSDAQ', '.KQ'),
 (18, 'New Zealand',    'New Zealand Exchange', '.NZ');
