<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Messages</name>
    <message>
        <location filename="../shell/Messages.cpp" line="9"/>
        <source>Impossible to delete ! The record is referenced in the database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="10"/>
        <source>Invalid System Date Format !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="11"/>
        <source>Mandatory field is missing!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="12"/>
        <source>: Record not found !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="13"/>
        <source>: Unknow tag !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="14"/>
        <source>Do you want to Cancel this operation ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="15"/>
        <source>The selected Product already exist !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="16"/>
        <source>This product is not serialized !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="17"/>
        <source>Unknown Sale Reference !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="18"/>
        <source>No Stock available for this item !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="19"/>
        <source> From the Start Sequence,the Available quantity is not enough for this Operation !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="20"/>
        <source>Invoice already selected for this Payment !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="21"/>
        <source>Not enough item for this transaction !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="22"/>
        <source>Unknown first serial No !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="23"/>
        <source>Sale save failed !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="24"/>
        <source>User not allow to collect payment !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="25"/>
        <source>Are you sure to delete ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="26"/>
        <source>Unknow Contract Code !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="27"/>
        <source>Unknow Client Code !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="28"/>
        <source>More than one contract for this client !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="29"/>
        <source>Reservation successfuly canceled !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="30"/>
        <source>Sale already billed !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="31"/>
        <source>Sale billing Failed !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="32"/>
        <source>You are not authorised to perform this transaction !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="33"/>
        <source>           Corrupted Index !<byte value="xd"/>Please run the database repair utility.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="34"/>
        <source>Fichier .VAL endommagé ou manquant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="35"/>
        <source>L&apos;ouverture de la table maître a échoué</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="36"/>
        <source>Echec lors de l&apos;ouverture de la table détail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="37"/>
        <source>Default size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="38"/>
        <source>Letter 8 1/2 x 11 in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="39"/>
        <source>Letter Small 8 1/2 x 11 in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="40"/>
        <source>Tabloid 11 x 17 in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="41"/>
        <source>Ledger 17 x 11 in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="42"/>
        <source>Legal 8 1/2 x 14 in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="43"/>
        <source>Statement 5 1/2 x 8 1/2 in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="44"/>
        <source>Executive7 1/2 x 10 in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="45"/>
        <source>A3 297 x 420 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="46"/>
        <source>A4 210 x 297 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="47"/>
        <source>A4 Small 210 x 297 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="48"/>
        <source>A5 148 x 210 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="49"/>
        <source>Insert new record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="50"/>
        <source>Edit record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="51"/>
        <source>Delete record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="52"/>
        <source>Go to previous record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="53"/>
        <source>Go to next record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="54"/>
        <source>Display item Serial number range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="55"/>
        <source>Display Tax details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="56"/>
        <source>Cancel current operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="57"/>
        <source>Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="58"/>
        <source>Single</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="59"/>
        <source>Composed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="60"/>
        <source>Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="61"/>
        <source>Finish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="62"/>
        <source>Mandatory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="63"/>
        <source>Number of Records :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="64"/>
        <source>Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="65"/>
        <source>YES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="66"/>
        <source>NO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="67"/>
        <source>Conditional</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="68"/>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="69"/>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="70"/>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="71"/>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="72"/>
        <source>Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="73"/>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="74"/>
        <source>Inventory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="75"/>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="76"/>
        <source>Sales</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="77"/>
        <source>About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="78"/>
        <source>Reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="79"/>
        <source>Declared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="80"/>
        <source>Items list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="81"/>
        <source>Transaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="82"/>
        <source>Movement SN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="83"/>
        <source>Move Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="84"/>
        <source>Day Cash Sales Declaration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="85"/>
        <source>Day Cash Sale Billing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="86"/>
        <source>Sales statment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="87"/>
        <source>Total Price</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="88"/>
        <source>Sale Payment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="89"/>
        <source>Reverse Payment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="90"/>
        <source>Advance Payment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="91"/>
        <source>Refund Payment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="92"/>
        <source>Sales Agent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="93"/>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="94"/>
        <source>Credit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="95"/>
        <source>Inter Warehouse Transfer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="96"/>
        <source>Assignment Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="97"/>
        <source>Transfer N°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="98"/>
        <source>Stock Return</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="99"/>
        <source>Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="100"/>
        <source>Service No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="101"/>
        <source>Contract</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="102"/>
        <source>Items S/N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="103"/>
        <source>Return</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="104"/>
        <source>Returned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="105"/>
        <source>Not Sold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="106"/>
        <source>Return Quantity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="107"/>
        <source>Selected Quantity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="108"/>
        <source>Declared Quantity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="109"/>
        <source>Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="110"/>
        <source>Last Serial N°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="111"/>
        <source>Products</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="112"/>
        <source>Product</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="113"/>
        <source>Deposit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="114"/>
        <source>Account Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="115"/>
        <source>Agency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="116"/>
        <source>Paydesk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="117"/>
        <source>Remove item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="118"/>
        <source>Tariff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="119"/>
        <source>Credit Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="120"/>
        <source>Debit Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="121"/>
        <source>All Sales</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="122"/>
        <source>Cash Sale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="123"/>
        <source>Indirect Sale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="124"/>
        <source>Proforma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="125"/>
        <source>Debit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="126"/>
        <source>Shared stock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="127"/>
        <source>Advance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="128"/>
        <source>Sale Stock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="129"/>
        <source>Sale Stock Issue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="130"/>
        <source>Warehouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="131"/>
        <source>From Warehouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="132"/>
        <source>To Warehouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="133"/>
        <source>From Bin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="134"/>
        <source>To Bin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="135"/>
        <source>Bin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="136"/>
        <source>Serial No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="137"/>
        <source>SN Trace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="138"/>
        <source>SN Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="139"/>
        <source>First SN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="140"/>
        <source>Start SN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="141"/>
        <source>First Serial N°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="142"/>
        <source>Transaction Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="143"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="144"/>
        <source>Payment Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="145"/>
        <source>Old Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="146"/>
        <source>New Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="147"/>
        <source>Distributor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="148"/>
        <source>Commercial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="149"/>
        <source>Customers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="150"/>
        <source>Client</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="151"/>
        <source>Stock Reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="152"/>
        <source>Sales Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="153"/>
        <source>Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="154"/>
        <source>Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="155"/>
        <source>Receipt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="156"/>
        <source>Receipt No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="157"/>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="158"/>
        <source>Quantity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="159"/>
        <source>Qty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="160"/>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="161"/>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="162"/>
        <source>Voice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="163"/>
        <source>Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="164"/>
        <source>Fax</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="165"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="166"/>
        <source>Unit Price</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="167"/>
        <source>Net Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="168"/>
        <source>Net to Pay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="169"/>
        <source>Invoice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="170"/>
        <source>Invoices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="171"/>
        <source>Proforma Invoice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="172"/>
        <source>Proforma validity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="173"/>
        <source>Payment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="174"/>
        <source>UserId</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="175"/>
        <source>Sale type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="176"/>
        <source>Sale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="177"/>
        <source>Paid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="178"/>
        <source>Delivered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="179"/>
        <source>Total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="180"/>
        <source>Disc. Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="181"/>
        <source>Discount Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="182"/>
        <source>Disc. Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="183"/>
        <source>Tax Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="184"/>
        <source>Billing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="185"/>
        <source>Billed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="186"/>
        <source>Unbilled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="187"/>
        <source>Paid Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="188"/>
        <source>Balance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="189"/>
        <source>Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="190"/>
        <source>CANCELED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="191"/>
        <source>CLOSED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="192"/>
        <source>Cancel Reserv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="193"/>
        <source>Currency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="194"/>
        <source>Payment Reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="195"/>
        <source>Pay. Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="196"/>
        <source>Collection Fees</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="197"/>
        <source>Invoice No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="198"/>
        <source>Reference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="199"/>
        <source>Sale Ticket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="200"/>
        <source>Sale N°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="201"/>
        <source>Sale transaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="202"/>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="203"/>
        <source>Bill Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="204"/>
        <source>Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="205"/>
        <source>Gross Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="206"/>
        <source>AVAILABLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="207"/>
        <source>RESERVED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="208"/>
        <source>DAMAGED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="209"/>
        <source>EXPIRED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="210"/>
        <source>STOLEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="211"/>
        <source>SOLD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="212"/>
        <source>PENDING</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="213"/>
        <source>ACTIV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="214"/>
        <source>STARTED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="215"/>
        <source>SUSPENDED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="216"/>
        <source>OVER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="217"/>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="218"/>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="219"/>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="220"/>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="221"/>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="222"/>
        <source>Insertion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="223"/>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="224"/>
        <source>Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="225"/>
        <source>Oper No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="226"/>
        <source>Amount Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="227"/>
        <source>Tax</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="228"/>
        <source>Tax Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="229"/>
        <source>Tax group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="230"/>
        <source>Discount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="231"/>
        <source>Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="232"/>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="233"/>
        <source>Assign level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="234"/>
        <source>MERCANTO POS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="235"/>
        <source>&amp;Sales</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="236"/>
        <source>Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="237"/>
        <source>Customer List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="238"/>
        <source>Products &amp; Services</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="239"/>
        <source>Select Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="240"/>
        <source>Invoicing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="241"/>
        <source>Transactions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="242"/>
        <source>A propos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="243"/>
        <source>MERCANTO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="244"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="245"/>
        <source>Version 1.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="246"/>
        <source>Copyright Darnwick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="247"/>
        <source>Point of sale and sales administration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="248"/>
        <source>Database not available - see MsgLog.txt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="249"/>
        <source>Dealers &amp; Agents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="250"/>
        <source>SIM Cards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="251"/>
        <source>Handsets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="252"/>
        <source>Recharge Cards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="253"/>
        <source>Mobile Money Recharge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="254"/>
        <source>Saler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="255"/>
        <source>Agent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="256"/>
        <source>Sale Ref.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="257"/>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="258"/>
        <source>Qty On Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="259"/>
        <source>Proforma Invoice valididty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="260"/>
        <source>Net Payable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="261"/>
        <source>Collection Fee</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="262"/>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="263"/>
        <source>Acct. Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="264"/>
        <source>Sale Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="265"/>
        <source>Pay Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="266"/>
        <source>Amt. Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="267"/>
        <source>Payment Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="268"/>
        <source>Search By</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="269"/>
        <source>Unbilled Due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="270"/>
        <source>Unbilled Paid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="271"/>
        <source>Unbilled Balance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="272"/>
        <source>Billed Due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="273"/>
        <source>Billed Paid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="274"/>
        <source>Billed Balance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="275"/>
        <source>Past due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="276"/>
        <source>Total Balance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="277"/>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="278"/>
        <source>Distribution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="279"/>
        <source>InvoiceNo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="280"/>
        <source>Assigned Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="281"/>
        <source>Due Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="282"/>
        <source>Allocated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="283"/>
        <source>Reserve Generated Advance </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="284"/>
        <source>Payment Allocation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="285"/>
        <source>Payment Mode Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="286"/>
        <source>Cheque No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="287"/>
        <source>Bank</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="288"/>
        <source>Reverse Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="289"/>
        <source>Total Reverse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="290"/>
        <source>Partial Reverse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="291"/>
        <source>Remaining Reverse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/Messages.cpp" line="292"/>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
