<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ItemsSNWindow</name>
    <message>
        <location filename="../stock/ItemsSNWindow.ui" line="9"/>
        <source>Items List</source>
        <translation>Liste des articles</translation>
    </message>
    <message>
        <location filename="../stock/ItemsSNWindow.ui" line="30"/>
        <source>Serial No</source>
        <translation>N° de série</translation>
    </message>
    <message>
        <location filename="../stock/ItemsSNWindow.ui" line="120"/>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <location filename="../stock/ItemsSNWindow.ui" line="130"/>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <location filename="../core/Messages.cpp" line="9"/>
        <source>Impossible to delete ! The record is referenced in the database.</source>
        <translation>Suppression impossible ! L&apos;enregistrement est référencé dans la base de données.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="11"/>
        <source>Invalid System Date Format !</source>
        <translation>Format de date système invalide !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="12"/>
        <source>Mandatory field is missing!</source>
        <translation>Un champ obligatoire est manquant !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="13"/>
        <source>: Record not found !</source>
        <translation>: Enregistrement introuvable !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="14"/>
        <source>: Unknow tag !</source>
        <translation>: Balise inconnue !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="15"/>
        <source>Do you want to Cancel this operation ?</source>
        <translation>Voulez-vous annuler cette opération ?</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="16"/>
        <source>The selected Product already exist !</source>
        <translation>Le produit sélectionné existe déjà !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="17"/>
        <source>This product is not serialized !</source>
        <translation>Ce produit n&apos;est pas géré par numéro de série !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="18"/>
        <source>Unknown Sale Reference !</source>
        <translation>Référence de vente inconnue !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="19"/>
        <source>No Stock available for this item !</source>
        <translation>Aucun stock disponible pour cet article !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="20"/>
        <source> From the Start Sequence,the Available quantity is not enough for this Operation !</source>
        <translation> À partir du numéro de début de séquence, la quantité disponible est insuffisante pour cette opération !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="23"/>
        <source>Invoice already selected for this Payment !</source>
        <translation>Facture déjà sélectionnée pour ce paiement !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="24"/>
        <source>Not enough item for this transaction !</source>
        <translation>Quantité d&apos;articles insuffisante pour cette transaction !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="25"/>
        <source>Unknown first serial No !</source>
        <translation>Premier numéro de série inconnu !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="26"/>
        <source>Sale save failed !</source>
        <translation>Échec de l&apos;enregistrement de la vente !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="27"/>
        <source>User not allow to collect payment !</source>
        <translation>Utilisateur non autorisé à encaisser des paiements !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="28"/>
        <source>Are you sure to delete ?</source>
        <translation>Voulez-vous vraiment supprimer ?</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="29"/>
        <source>Unknow Contract Code !</source>
        <translation>Code contrat inconnu !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="30"/>
        <source>Unknow Client Code !</source>
        <translation>Code client inconnu !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="31"/>
        <source>More than one contract for this client !</source>
        <translation>Plusieurs contrats existent pour ce client !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="32"/>
        <source>Reservation successfuly canceled !</source>
        <translation>Réservation annulée avec succès !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="33"/>
        <source>Sale already billed !</source>
        <translation>Vente déjà facturée !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="34"/>
        <source>Sale billing Failed !</source>
        <translation>Échec de la facturation de la vente !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="35"/>
        <source>You are not authorised to perform this transaction !</source>
        <translation>Vous n&apos;êtes pas autorisé à effectuer cette transaction !</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="36"/>
        <source>           Corrupted Index !<byte value="xd"/>Please run the database repair utility.</source>
        <translation>           Index corrompu !<byte value="xd"/>Veuillez lancer l&apos;utilitaire de réparation de la base de données.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="38"/>
        <source>Fichier .VAL endommagé ou manquant</source>
        <translation>Fichier .VAL endommagé ou manquant</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="39"/>
        <source>L&apos;ouverture de la table maître a échoué</source>
        <translation>L&apos;ouverture de la table maître a échoué</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="40"/>
        <source>Echec lors de l&apos;ouverture de la table détail</source>
        <translation>Echec lors de l&apos;ouverture de la table détail</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="41"/>
        <source>Default size</source>
        <translation>Taille par défaut</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="42"/>
        <source>Letter 8 1/2 x 11 in</source>
        <translation>Lettre 8 1/2 x 11 po</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="43"/>
        <source>Letter Small 8 1/2 x 11 in</source>
        <translation>Lettre petit format 8 1/2 x 11 po</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="44"/>
        <source>Tabloid 11 x 17 in</source>
        <translation>Tabloïd 11 x 17 po</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="45"/>
        <source>Ledger 17 x 11 in</source>
        <translation>Ledger 17 x 11 po</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="46"/>
        <source>Legal 8 1/2 x 14 in</source>
        <translation>Légal 8 1/2 x 14 po</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="47"/>
        <source>Statement 5 1/2 x 8 1/2 in</source>
        <translation>Relevé 5 1/2 x 8 1/2 po</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="48"/>
        <source>Executive7 1/2 x 10 in</source>
        <translation>Exécutif 7 1/2 x 10 po</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="49"/>
        <source>A3 297 x 420 mm</source>
        <translation>A3 297 x 420 mm</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="50"/>
        <source>A4 210 x 297 mm</source>
        <translation>A4 210 x 297 mm</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="51"/>
        <source>A4 Small 210 x 297 mm</source>
        <translation>A4 petit format 210 x 297 mm</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="52"/>
        <source>A5 148 x 210 mm</source>
        <translation>A5 148 x 210 mm</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="53"/>
        <source>Insert new record</source>
        <translation>Insérer un nouvel enregistrement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="54"/>
        <source>Edit record</source>
        <translation>Modifier l&apos;enregistrement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="55"/>
        <source>Delete record</source>
        <translation>Supprimer l&apos;enregistrement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="56"/>
        <source>Go to previous record</source>
        <translation>Aller à l&apos;enregistrement précédent</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="57"/>
        <source>Go to next record</source>
        <translation>Aller à l&apos;enregistrement suivant</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="58"/>
        <source>Display item Serial number range</source>
        <translation>Afficher la plage de numéros de série de l&apos;article</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="59"/>
        <source>Display Tax details</source>
        <translation>Afficher le détail des taxes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="60"/>
        <source>Cancel current operation</source>
        <translation>Annuler l&apos;opération en cours</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="61"/>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="62"/>
        <source>Single</source>
        <translation>Simple</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="63"/>
        <source>Composed</source>
        <translation>Composé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="64"/>
        <source>Input</source>
        <translation>Saisie</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="65"/>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="66"/>
        <source>Mandatory</source>
        <translation>Obligatoire</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="67"/>
        <source>Number of Records :</source>
        <translation>Nombre d&apos;enregistrements :</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="68"/>
        <source>Days</source>
        <translation>Jours</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="69"/>
        <source>YES</source>
        <translation>OUI</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="70"/>
        <source>NO</source>
        <translation>NON</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="71"/>
        <source>Conditional</source>
        <translation>Conditionnel</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="72"/>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="73"/>
        <source>To</source>
        <translation>À</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="74"/>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="75"/>
        <source>Manual</source>
        <translation>Manuel</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="76"/>
        <source>Query</source>
        <translation>Consultation</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="77"/>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="78"/>
        <source>Inventory</source>
        <translation>Inventaire</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="79"/>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="80"/>
        <source>Sales</source>
        <translation>Ventes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="81"/>
        <source>About...</source>
        <translation>À propos...</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="82"/>
        <source>Reports</source>
        <translation>Rapports</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="83"/>
        <source>Declared</source>
        <translation>Déclaré</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="84"/>
        <source>Items list</source>
        <translation>Liste des articles</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="85"/>
        <source>Transaction</source>
        <translation>Transaction</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="86"/>
        <source>Movement SN</source>
        <translation>Mouvement SN</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="87"/>
        <source>Move Type</source>
        <translation>Type de mouvement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="88"/>
        <source>Day Cash Sales Declaration</source>
        <translation>Déclaration des ventes au comptant du jour</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="89"/>
        <source>Day Cash Sale Billing</source>
        <translation>Facturation des ventes au comptant du jour</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="90"/>
        <source>Sales statment</source>
        <translation>Relevé des ventes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="91"/>
        <source>Total Price</source>
        <translation>Prix total</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="92"/>
        <source>Sale Payment</source>
        <translation>Paiement de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="93"/>
        <source>Reverse Payment</source>
        <translation>Annulation de paiement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="94"/>
        <source>Advance Payment</source>
        <translation>Paiement d&apos;avance</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="95"/>
        <source>Refund Payment</source>
        <translation>Remboursement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="96"/>
        <source>Sales Agent</source>
        <translation>Agent commercial</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="97"/>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="98"/>
        <source>Credit</source>
        <translation>Crédit</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="99"/>
        <source>Inter Warehouse Transfer</source>
        <translation>Transfert inter-magasins</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="100"/>
        <source>Assignment Information</source>
        <translation>Informations d&apos;affectation</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="101"/>
        <source>Transfer N°</source>
        <translation>N° de transfert</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="102"/>
        <source>Stock Return</source>
        <translation>Retour de stock</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="103"/>
        <source>Items</source>
        <translation>Articles</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="104"/>
        <source>Service No</source>
        <translation>N° de service</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="105"/>
        <source>Contract</source>
        <translation>Contrat</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="106"/>
        <source>Items S/N</source>
        <translation>N° de série des articles</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="107"/>
        <source>Return</source>
        <translation>Retour</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="108"/>
        <source>Returned</source>
        <translation>Retourné</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="109"/>
        <source>Not Sold</source>
        <translation>Non vendu</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="110"/>
        <source>Return Quantity</source>
        <translation>Quantité retournée</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="111"/>
        <source>Selected Quantity</source>
        <translation>Quantité sélectionnée</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="112"/>
        <source>Declared Quantity</source>
        <translation>Quantité déclarée</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="113"/>
        <source>Selected</source>
        <translation>Sélectionné</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="114"/>
        <source>Last Serial N°</source>
        <translation>Dernier N° de série</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="115"/>
        <source>Products</source>
        <translation>Produits</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="116"/>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="117"/>
        <source>Deposit</source>
        <translation>Dépôt</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="118"/>
        <source>Account Type</source>
        <translation>Type de compte</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="119"/>
        <source>Agency</source>
        <translation>Agence</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="120"/>
        <source>Paydesk</source>
        <translation>Caisse</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="121"/>
        <source>Remove item</source>
        <translation>Retirer l&apos;article</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="122"/>
        <source>Tariff</source>
        <translation>Tarif</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="123"/>
        <source>Credit Note</source>
        <translation>Avoir</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="124"/>
        <source>Debit Note</source>
        <translation>Note de débit</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="125"/>
        <source>All Sales</source>
        <translation>Toutes les ventes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="126"/>
        <source>Cash Sale</source>
        <translation>Vente au comptant</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="127"/>
        <source>Indirect Sale</source>
        <translation>Vente indirecte</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="128"/>
        <source>Proforma</source>
        <translation>Proforma</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="129"/>
        <source>Debit</source>
        <translation>Débit</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="130"/>
        <source>Shared stock</source>
        <translation>Stock partagé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="131"/>
        <source>Advance</source>
        <translation>Avance</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="132"/>
        <source>Sale Stock</source>
        <translation>Stock de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="133"/>
        <source>Sale Stock Issue</source>
        <translation>Sortie du stock de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="134"/>
        <source>Warehouse</source>
        <translation>Magasin</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="135"/>
        <source>From Warehouse</source>
        <translation>Magasin d&apos;origine</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="136"/>
        <source>To Warehouse</source>
        <translation>Magasin de destination</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="137"/>
        <source>From Bin</source>
        <translation>Emplacement d&apos;origine</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="138"/>
        <source>To Bin</source>
        <translation>Emplacement de destination</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="139"/>
        <source>Bin</source>
        <translation>Emplacement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="140"/>
        <source>Serial No</source>
        <translation>N° de série</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="141"/>
        <source>SN Trace</source>
        <translation>Traçabilité SN</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="142"/>
        <source>SN Range</source>
        <translation>Plage SN</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="143"/>
        <source>First SN</source>
        <translation>Premier SN</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="144"/>
        <source>Start SN</source>
        <translation>SN de début</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="145"/>
        <source>First Serial N°</source>
        <translation>Premier N° de série</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="146"/>
        <source>Transaction Code</source>
        <translation>Code transaction</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="147"/>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="148"/>
        <source>Payment Status</source>
        <translation>Statut du paiement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="149"/>
        <source>Old Status</source>
        <translation>Ancien statut</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="150"/>
        <source>New Status</source>
        <translation>Nouveau statut</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="151"/>
        <source>Distributor</source>
        <translation>Distributeur</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="152"/>
        <source>Commercial</source>
        <translation>Commercial</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="153"/>
        <source>Customers</source>
        <translation>Clients</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="154"/>
        <source>Client</source>
        <translation>Client</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="155"/>
        <source>Stock Reports</source>
        <translation>Rapports de stock</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="156"/>
        <source>Sales Report</source>
        <translation>Rapport des ventes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="157"/>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="158"/>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="159"/>
        <source>Receipt</source>
        <translation>Reçu</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="160"/>
        <source>Receipt No</source>
        <translation>N° de reçu</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="161"/>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="162"/>
        <source>Quantity</source>
        <translation>Quantité</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="163"/>
        <source>Qty</source>
        <translation>Qté</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="164"/>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="165"/>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="166"/>
        <source>Voice</source>
        <translation>Voix</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="167"/>
        <source>Data</source>
        <translation>Données</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="168"/>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="169"/>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="170"/>
        <source>Unit Price</source>
        <translation>Prix unitaire</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="171"/>
        <source>Net Amount</source>
        <translation>Montant net</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="172"/>
        <source>Net to Pay</source>
        <translation>Net à payer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="173"/>
        <source>Invoice</source>
        <translation>Facture</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="174"/>
        <source>Invoices</source>
        <translation>Factures</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="175"/>
        <source>Proforma Invoice</source>
        <translation>Facture proforma</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="176"/>
        <source>Proforma validity</source>
        <translation>Validité de la proforma</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="177"/>
        <source>Payment</source>
        <translation>Paiement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="178"/>
        <source>UserId</source>
        <translation>ID utilisateur</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="179"/>
        <source>Sale type</source>
        <translation>Type de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="180"/>
        <source>Sale</source>
        <translation>Vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="181"/>
        <source>Paid</source>
        <translation>Payé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="182"/>
        <source>Delivered</source>
        <translation>Livré</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="183"/>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="184"/>
        <source>Disc. Code</source>
        <translation>Code remise</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="185"/>
        <source>Discount Amount</source>
        <translation>Montant de la remise</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="186"/>
        <source>Disc. Amount</source>
        <translation>Mont. remise</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="187"/>
        <source>Tax Amount</source>
        <translation>Montant taxe</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="188"/>
        <source>Billing</source>
        <translation>Facturation</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="189"/>
        <source>Billed</source>
        <translation>Facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="190"/>
        <source>Unbilled</source>
        <translation>Non facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="191"/>
        <source>Paid Amount</source>
        <translation>Montant payé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="192"/>
        <source>Balance</source>
        <translation>Solde</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="193"/>
        <source>Change</source>
        <translation>Monnaie rendue</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="194"/>
        <source>CANCELED</source>
        <translation>ANNULÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="195"/>
        <source>CLOSED</source>
        <translation>CLÔTURÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="196"/>
        <source>Cancel Reserv</source>
        <translation>Annuler réserv.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="197"/>
        <source>Currency</source>
        <translation>Devise</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="198"/>
        <source>Payment Reports</source>
        <translation>Rapports de paiement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="199"/>
        <source>Pay. Mode</source>
        <translation>Mode paiem.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="200"/>
        <source>Collection Fees</source>
        <translation>Frais d&apos;encaissement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="201"/>
        <source>Invoice No</source>
        <translation>N° de facture</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="202"/>
        <source>Reference</source>
        <translation>Référence</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="203"/>
        <source>Sale Ticket</source>
        <translation>Ticket de caisse</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="204"/>
        <source>Sale N°</source>
        <translation>N° de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="205"/>
        <source>Sale transaction</source>
        <translation>Transaction de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="206"/>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="207"/>
        <source>Bill Code</source>
        <translation>Code facture</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="208"/>
        <source>Rate</source>
        <translation>Taux</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="209"/>
        <source>Gross Amount</source>
        <translation>Montant brut</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="210"/>
        <source>AVAILABLE</source>
        <translation>DISPONIBLE</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="211"/>
        <source>RESERVED</source>
        <translation>RÉSERVÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="212"/>
        <source>DAMAGED</source>
        <translation>ENDOMMAGÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="213"/>
        <source>EXPIRED</source>
        <translation>EXPIRÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="214"/>
        <source>STOLEN</source>
        <translation>VOLÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="215"/>
        <source>SOLD</source>
        <translation>VENDU</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="216"/>
        <source>PENDING</source>
        <translation>EN ATTENTE</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="217"/>
        <source>ACTIV</source>
        <translation>ACTIF</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="218"/>
        <source>STARTED</source>
        <translation>DÉMARRÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="219"/>
        <source>SUSPENDED</source>
        <translation>SUSPENDU</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="220"/>
        <source>OVER</source>
        <translation>TERMINÉ</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="221"/>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="222"/>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="223"/>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="224"/>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="225"/>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="226"/>
        <source>Insertion</source>
        <translation>Insertion</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="227"/>
        <source>Edit</source>
        <translation>Modification</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="228"/>
        <source>Display</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="229"/>
        <source>Oper No</source>
        <translation>N° opér.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="230"/>
        <source>Amount Range</source>
        <translation>Plage de montants</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="231"/>
        <source>Tax</source>
        <translation>Taxe</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="232"/>
        <source>Tax Details</source>
        <translation>Détail des taxes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="233"/>
        <source>Tax group</source>
        <translation>Groupe de taxes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="234"/>
        <source>Discount</source>
        <translation>Remise</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="235"/>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="236"/>
        <source>Number</source>
        <translation>Numéro</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="237"/>
        <source>Assign level</source>
        <translation>Niveau d&apos;affectation</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="238"/>
        <source>MERCANTO POS</source>
        <translation>MERCANTO POS</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="239"/>
        <source>&amp;Sales</source>
        <translation>&amp;Ventes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="240"/>
        <source>Other</source>
        <translation>Autre</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="241"/>
        <source>Customer List</source>
        <translation>Liste des clients</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="242"/>
        <source>Products &amp; Services</source>
        <translation>Produits &amp; services</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="243"/>
        <source>Select Action</source>
        <translation>Choisir une action</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="244"/>
        <source>Invoicing</source>
        <translation>Facturation</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="245"/>
        <source>Transactions</source>
        <translation>Transactions</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="246"/>
        <source>A propos</source>
        <translation>A propos</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="247"/>
        <source>MERCANTO</source>
        <translation>MERCANTO</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="248"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="249"/>
        <source>Version 1.0</source>
        <translation>Version 1.0</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="250"/>
        <source>Copyright Darnwick</source>
        <translation>Copyright Darnwick</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="251"/>
        <source>Point of sale and sales administration</source>
        <translation>Point de vente et gestion des ventes</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="252"/>
        <source>Database not available - see MsgLog.txt</source>
        <translation>Base de données indisponible - voir MsgLog.txt</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="253"/>
        <source>Dealers &amp; Agents</source>
        <translation>Revendeurs &amp; agents</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="254"/>
        <source>SIM Cards</source>
        <translation>Cartes SIM</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="255"/>
        <source>Handsets</source>
        <translation>Téléphones</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="256"/>
        <source>Recharge Cards</source>
        <translation>Cartes de recharge</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="257"/>
        <source>Mobile Money Recharge</source>
        <translation>Recharge Mobile Money</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="258"/>
        <source>Saler</source>
        <translation>Vendeur</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="259"/>
        <source>Agent</source>
        <translation>Agent</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="260"/>
        <source>Sale Ref.</source>
        <translation>Réf. vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="261"/>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="262"/>
        <source>Qty On Hand</source>
        <translation>Qté en stock</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="263"/>
        <source>Proforma Invoice valididty</source>
        <translation>Validité de la facture proforma</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="264"/>
        <source>Net Payable</source>
        <translation>Net à payer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="265"/>
        <source>Collection Fee</source>
        <translation>Frais d&apos;encaissement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="266"/>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="267"/>
        <source>Acct. Type</source>
        <translation>Type cpte</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="268"/>
        <source>Sale Type</source>
        <translation>Type de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="269"/>
        <source>Pay Mode</source>
        <translation>Mode paiem.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="270"/>
        <source>Amt. Range</source>
        <translation>Plage mont.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="271"/>
        <source>Payment Mode</source>
        <translation>Mode de paiement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="272"/>
        <source>Search By</source>
        <translation>Rechercher par</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="273"/>
        <source>Unbilled Due</source>
        <translation>Dû non facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="274"/>
        <source>Unbilled Paid</source>
        <translation>Payé non facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="275"/>
        <source>Unbilled Balance</source>
        <translation>Solde non facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="276"/>
        <source>Billed Due</source>
        <translation>Dû facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="277"/>
        <source>Billed Paid</source>
        <translation>Payé facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="278"/>
        <source>Billed Balance</source>
        <translation>Solde facturé</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="279"/>
        <source>Past due</source>
        <translation>Échu</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="280"/>
        <source>Total Balance</source>
        <translation>Solde total</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="281"/>
        <source>User</source>
        <translation>Utilisateur</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="282"/>
        <source>Distribution</source>
        <translation>Distribution</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="283"/>
        <source>InvoiceNo</source>
        <translation>N° facture</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="284"/>
        <source>Assigned Amount</source>
        <translation>Montant affecté</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="285"/>
        <source>Due Date</source>
        <translation>Date d&apos;échéance</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="286"/>
        <source>Allocated</source>
        <translation>Affecté</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="287"/>
        <source>Reserve Generated Advance </source>
        <translation>Réserver l&apos;avance générée </translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="288"/>
        <source>Payment Allocation</source>
        <translation>Affectation du paiement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="289"/>
        <source>Payment Mode Details</source>
        <translation>Détails du mode de paiement</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="290"/>
        <source>Cheque No</source>
        <translation>N° de chèque</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="291"/>
        <source>Bank</source>
        <translation>Banque</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="292"/>
        <source>Reverse Options</source>
        <translation>Options d&apos;annulation</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="293"/>
        <source>Total Reverse</source>
        <translation>Annulation totale</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="294"/>
        <source>Partial Reverse</source>
        <translation>Annulation partielle</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="295"/>
        <source>Remaining Reverse</source>
        <translation>Annulation du reste</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="296"/>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="297"/>
        <source>Sales Transactions</source>
        <translation>Transactions de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="298"/>
        <source>Number %1 has just been used at another workstation: the code was not saved. Press Save again to save it as number %2.</source>
        <translation>Le numéro %1 vient d&apos;être utilisé sur un autre poste : le code n&apos;a pas été enregistré. Appuyez de nouveau sur Enregistrer pour l&apos;enregistrer sous le numéro %2.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="300"/>
        <source>The record could not be saved. The reason is written in MsgLog.txt.</source>
        <translation>L&apos;enregistrement n&apos;a pas pu être sauvegardé. La raison est indiquée dans MsgLog.txt.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="302"/>
        <source>The following reporting project does not exist:</source>
        <translation>Le projet d&apos;état suivant n&apos;existe pas :</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="303"/>
        <source>Save as PDF</source>
        <translation>Enregistrer en PDF</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="304"/>
        <source>Sales Invoice</source>
        <translation>Facture de vente</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="305"/>
        <source>Report Preview</source>
        <translation>Aperçu de l&apos;état</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="306"/>
        <source>Document written to %1</source>
        <translation>Document enregistré dans %1</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="307"/>
        <source>Downloading reference data: %1 (%2 of %3)</source>
        <translation>Téléchargement des données de référence : %1 (%2 sur %3)</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="308"/>
        <source>The serial number %1 has just been taken at another till: nothing was taken for this line.</source>
        <translation>Le numéro de série %1 vient d&apos;être pris sur une autre caisse : rien n&apos;a été pris pour cette ligne.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="310"/>
        <source>Some of these items have just been taken at another till: nothing was taken for this line. Please enter the line again.</source>
        <translation>Certains de ces articles viennent d&apos;être pris sur une autre caisse : rien n&apos;a été pris pour cette ligne. Veuillez saisir à nouveau la ligne.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="312"/>
        <source>Type the serial number to trace.</source>
        <translation>Saisissez le numéro de série à tracer.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="313"/>
        <source>&quot;%1&quot; is not a serial number: type its digits only.</source>
        <translation>« %1 » n&apos;est pas un numéro de série : saisissez uniquement ses chiffres.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="314"/>
        <source>Stock Update</source>
        <translation>Mise à jour du stock</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="315"/>
        <source>Stock update done: %1 new items taken over from the operator stock.</source>
        <translation>Mise à jour du stock effectuée : %1 nouveaux articles repris du stock de l&apos;opérateur.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="317"/>
        <source>No new item was taken over from the operator stock. Any error is written in MsgLog.txt.</source>
        <translation>Aucun nouvel article n&apos;a été repris du stock de l&apos;opérateur. Toute erreur éventuelle est indiquée dans MsgLog.txt.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="320"/>
        <source>The database is not available. Check the network or the server, then try again; the work on the screen is kept.</source>
        <translation>La base de données n&apos;est pas disponible. Vérifiez le réseau ou le serveur, puis réessayez ; le travail à l&apos;écran est conservé.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="323"/>
        <source>The workstation&apos;s settings file %1 cannot be read, so the last seller and customer are not filled in: type them. Ask the support desk to check the file.</source>
        <translation>Le fichier de réglages du poste %1 ne peut pas être lu : le dernier vendeur et le dernier client ne sont pas repris, saisissez-les. Demandez au support de vérifier le fichier.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="327"/>
        <source>The sale could not be given back: its items stay reserved. Try again; the reason is written in MsgLog.txt.</source>
        <translation>La vente n&apos;a pas pu être rendue : ses articles restent réservés. Réessayez ; la raison est indiquée dans MsgLog.txt.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="329"/>
        <source>Sale %1 has %2 line(s). Abandon it and give its items back?</source>
        <translation>La vente %1 a %2 ligne(s). L&apos;abandonner et rendre ses articles ?</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="330"/>
        <source>This transaction is of another kind than the lines already entered: remove the lines first, or cancel the sale.</source>
        <translation>Cette transaction est d&apos;un autre type que les lignes déjà saisies : supprimez d&apos;abord les lignes, ou annulez la vente.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="332"/>
        <source>Unknown product &quot;%1&quot;: check the code, or pick the product in the list.</source>
        <translation>Produit « %1 » inconnu : vérifiez le code, ou choisissez le produit dans la liste.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="334"/>
        <source>Type a known customer contract first: a line needs its customer.</source>
        <translation>Saisissez d&apos;abord un contrat client connu : une ligne a besoin de son client.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="336"/>
        <source>This transaction takes no product lines: type its amount in &quot;Amount&quot; (or the paid amount for a credit note).</source>
        <translation>Cette transaction ne prend pas de lignes de produits : saisissez son montant dans « Montant » (ou le montant payé pour un avoir).</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="338"/>
        <source>Choose the transfer (&quot;Transfer N°&quot;) this indirect sale takes its items from, then enter the line again.</source>
        <translation>Choisissez le transfert (« N° de transfert ») d&apos;où cette vente indirecte prend ses articles, puis saisissez à nouveau la ligne.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="340"/>
        <source>The quantity must be a whole number from 1 to %1.</source>
        <translation>La quantité doit être un nombre entier de 1 à %1.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="341"/>
        <source>This sale was given back while the connection was lost: its items are free again. Cancel it and enter the sale again.</source>
        <translation>Cette vente a été rendue pendant la coupure de la connexion : ses articles sont de nouveau libres. Annulez-la et saisissez à nouveau la vente.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="344"/>
        <source>Remove the line %1, quantity %2 at %3?</source>
        <translation>Supprimer la ligne %1, quantité %2 à %3 ?</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="345"/>
        <source>A transaction needs a description, a sale type and a pay mode: fill them in before saving.</source>
        <translation>Une transaction a besoin d&apos;une description, d&apos;un type de vente et d&apos;un mode de paiement : renseignez-les avant d&apos;enregistrer.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="347"/>
        <source>Payment save failed ! Nothing of it was recorded: try again; the reason is written in MsgLog.txt.</source>
        <translation>Échec de l&apos;enregistrement du paiement ! Rien n&apos;a été enregistré : réessayez ; la cause est écrite dans MsgLog.txt.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="349"/>
        <source>&quot;%1&quot; is not an amount: type the amount paid in figures, above 0.</source>
        <translation>« %1 » n&apos;est pas un montant : tapez en chiffres le montant payé, supérieur à 0.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="351"/>
        <source>%1 more than the open invoices is kept on the customer&apos;s account as advance %2.</source>
        <translation>%1 de plus que les factures ouvertes est gardé sur le compte du client comme avance %2.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="354"/>
        <source>Billable</source>
        <translation>Facturable</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="355"/>
        <source>Bill the selected sales</source>
        <translation>Facturer les ventes sélectionnées</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="357"/>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="358"/>
        <source>&amp;Edit</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="359"/>
        <source>De&amp;lete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="360"/>
        <source>Prior</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="361"/>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="363"/>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="364"/>
        <source>De&amp;tails</source>
        <translation>Dé&amp;tails</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="365"/>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="366"/>
        <source>Write the list to a CSV file</source>
        <translation>Écrire la liste dans un fichier CSV</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="367"/>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="368"/>
        <source>%1 rows written to %2</source>
        <translation>%1 lignes écrites dans %2</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="369"/>
        <source>The list could not be written to %1 (%2): choose another folder or file name.</source>
        <translation>La liste n&apos;a pas pu être écrite dans %1 (%2) : choisissez un autre dossier ou un autre nom de fichier.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="371"/>
        <source>Reading the list...</source>
        <translation>Lecture de la liste...</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="372"/>
        <source>Reading the list: %1 rows so far.</source>
        <translation>Lecture de la liste : %1 lignes pour l&apos;instant.</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="373"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location filename="../core/Messages.cpp" line="374"/>
        <source>Query cancelled: the list was not read. Narrow the search or the period, then query again.</source>
        <translation>Recherche annulée : la liste n&apos;a pas été lue. Restreignez les critères ou la période, puis relancez la recherche.</translation>
    </message>
</context>
<context>
    <name>SNMoveWindow</name>
    <message>
        <location filename="../stock/SNMoveWindow.ui" line="9"/>
        <source>SN Movements</source>
        <translation>Mouvements SN</translation>
    </message>
    <message>
        <location filename="../stock/SNMoveWindow.ui" line="40"/>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
<context>
    <name>SerialNoWindow</name>
    <message>
        <location filename="../stock/SerialNoWindow.ui" line="9"/>
        <source>Items Serial Number</source>
        <translation>Numéros de série des articles</translation>
    </message>
    <message>
        <location filename="../stock/SerialNoWindow.ui" line="33"/>
        <source>Serial No</source>
        <translation>N° de série</translation>
    </message>
    <message>
        <location filename="../stock/SerialNoWindow.ui" line="50"/>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
<context>
    <name>StockReportsWindow</name>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="9"/>
        <source>Stock Reports</source>
        <translation>Rapports de stock</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="34"/>
        <location filename="../stock/StockReportsWindow.ui" line="40"/>
        <source>Inventory</source>
        <translation>Inventaire</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="62"/>
        <source>Search By</source>
        <translation>Rechercher par</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="68"/>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="91"/>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="114"/>
        <source>Warehouse</source>
        <translation>Magasin</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="144"/>
        <location filename="../stock/StockReportsWindow.ui" line="264"/>
        <source>Query</source>
        <translation>Consulter</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="217"/>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="244"/>
        <source>SN Trace</source>
        <translation>Traçabilité SN</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="281"/>
        <source>SN Range</source>
        <translation>Plage SN</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="291"/>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <location filename="../stock/StockReportsWindow.ui" line="301"/>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
<context>
    <name>TaxDetailsWindow</name>
    <message>
        <location filename="../pricing/TaxDetailsWindow.ui" line="9"/>
        <source>Tax Details</source>
        <translation>Détail des taxes</translation>
    </message>
    <message>
        <location filename="../pricing/TaxDetailsWindow.ui" line="40"/>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
</TS>
